#include "TextRecognizer.h"

#include "TesseractTextRecognizer.h"

#include "SharedService.h"

namespace zentrope::platform {

std::optional<Rect> RecognizedText::characterBounds(Utf16Range range) const
{
    if (range.isEmpty())
        return std::nullopt;
    std::optional<Rect> united;
    for (const auto& box : characterBoxes) {
        if (box.range.location < range.end() && range.location < box.range.end())
            united = united ? united->united(box.bounds) : box.bounds;
    }
    return united;
}

std::shared_ptr<TextRecognizer> TextRecognizer::shared()
{
    return SharedService<TextRecognizer, TesseractTextRecognizer>::get();
}

void TextRecognizer::setShared(std::shared_ptr<TextRecognizer> recognizer)
{
    SharedService<TextRecognizer, TesseractTextRecognizer>::set(std::move(recognizer));
}

} // namespace zentrope::platform

#include "TextRecognizer.h"

#include "TesseractTextRecognizer.h"

#include <QMutex>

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

namespace {
QMutex sharedMutex;
std::shared_ptr<TextRecognizer>& sharedSlot()
{
    static std::shared_ptr<TextRecognizer> slot;
    return slot;
}
} // namespace

std::shared_ptr<TextRecognizer> TextRecognizer::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<TesseractTextRecognizer>();
    return slot;
}

void TextRecognizer::setShared(std::shared_ptr<TextRecognizer> recognizer)
{
    QMutexLocker lock(&sharedMutex);
    sharedSlot() = std::move(recognizer);
}

} // namespace zentrope::platform

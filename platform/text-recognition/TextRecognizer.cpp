/*
 * Gives the readers a recogniser that gets the real one from the plugin on its first read, then
 * forwards reads to it. The shared instance is fetched and replaced through SharedService.
 * Separately, a recognised line can turn a range of its text into one enclosing box.
 */
#include "TextRecognizer.h"

#include "TextRecognitionModule.h"

#include "SharedService.h"

#include <mutex>

namespace zentrope::platform {

namespace {

// Tesseract, from the text-recognition module, loaded by the first read rather than at start.
class ModuleTextRecognizer final : public TextRecognizer {
public:
    std::expected<std::vector<RecognizedText>, TextRecognitionError>
    recognise(const QImage& image, const TextRecognitionOptions& options, const CancellationFlag& cancellation) override
    {
        // Reads on other threads wait here until loading ends, then share its result. A load that
        // returns an error also uses up the flag, so later reads report that error without trying
        // again.
        std::call_once(loaded_, [this] {
            const auto module = TextRecognitionModule::load();
            if (module) loadedRecognizer_ = (*module)->makeRecognizer();
            else loadedRecognizer_ = std::unexpected(module.error());
        });
        if (!loadedRecognizer_)
            return std::unexpected(TextRecognitionError{TextRecognitionError::Code::operationFailed, loadedRecognizer_.error()});
        return (*loadedRecognizer_)->recognise(image, options, cancellation);
    }

private:
    std::once_flag loaded_;
    // Starts out as a null recogniser rather than an error, so it means nothing until call_once
    // has run.
    std::expected<std::shared_ptr<TextRecognizer>, QString> loadedRecognizer_;
};

} // namespace

std::optional<Rect> RecognizedText::characterBounds(Utf16Range range) const
{
    // An empty range at 2 would otherwise pass the overlap test below against a run covering 0 to
    // 5.
    if (range.isEmpty())
        return std::nullopt;
    std::optional<Rect> united;
    for (const auto& box : characterBoxes) {
        // Ends are exclusive, so a range starting at 3 misses a run covering 0 to 3. A partly
        // covered run adds its whole box.
        if (box.range.location < range.end() && range.location < box.range.end())
            united = united ? united->united(box.bounds) : box.bounds;
    }
    return united;
}

std::shared_ptr<TextRecognizer> TextRecognizer::shared()
{
    return SharedService<TextRecognizer, ModuleTextRecognizer>::get();
}

void TextRecognizer::setShared(std::shared_ptr<TextRecognizer> recognizer)
{
    SharedService<TextRecognizer, ModuleTextRecognizer>::set(std::move(recognizer));
}

} // namespace zentrope::platform

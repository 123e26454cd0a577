// The entry of the text-recognition module: Tesseract and Leptonica are mapped only once text
// is first read.

#include "PluginLoader.h"
#include "TesseractDataNames.h"
#include "TesseractTextRecognizer.h"
#include "TextRecognitionModule.h"

namespace zentrope::platform {
namespace {

class TesseractModule final : public TextRecognitionModule {
public:
    std::shared_ptr<TextRecognizer> makeRecognizer() override { return std::make_shared<TesseractTextRecognizer>(); }
    QStringList installedDataNames() override { return installedTesseractDataNames(); }
};

} // namespace
} // namespace zentrope::platform

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::TextRecognitionModule* zentrope_text_recognition_module()
{
    static zentrope::platform::TesseractModule module;
    return &module;
}

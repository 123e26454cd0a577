/*
 * Loads the text-recognition plugin by name and returns its interface, or the error text on
 * failure.
 */
#include "TextRecognitionModule.h"

#include "PluginLoader.h"

namespace zentrope::platform {

std::expected<TextRecognitionModule*, QString> TextRecognitionModule::load()
{
    return PluginLoader::load<TextRecognitionModule>(QStringLiteral("text-recognition"), "zentrope_text_recognition_module");
}

} // namespace zentrope::platform

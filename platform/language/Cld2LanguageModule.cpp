// The entry of the language module: CLD2 and its tables are mapped only once the language of a
// text is first asked for.

#include "Cld2LanguageRecognizer.h"
#include "PluginLoader.h"

extern "C" ZENTROPE_PLUGIN_ENTRY const zentrope::platform::LanguageRecognizer* zentrope_language_module() {
    static const zentrope::platform::Cld2LanguageRecognizer recognizer;
    return &recognizer;
}

#include "LanguageRecognizer.h"

#include "PluginLoader.h"
#include "SharedService.h"

namespace zentrope::platform {

namespace {

// CLD2, from the language module, loaded by the first question rather than at start. Without
// the module no language is named; the loader has said why in the log.
class ModuleLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override {
        const LanguageRecognizer* recognizer = module_.orNull();
        return recognizer ? recognizer->dominantLanguage(text) : std::nullopt;
    }

    std::optional<LanguageHypothesis> dominantLanguage(const QString& text, const QStringList& likely) const override {
        const LanguageRecognizer* recognizer = module_.orNull();
        return recognizer ? recognizer->dominantLanguage(text, likely) : std::nullopt;
    }

private:
    LazyModule<const LanguageRecognizer> module_{QStringLiteral("language"), "zentrope_language_module"};
};

} // namespace

std::optional<LanguageHypothesis> LanguageRecognizer::dominantLanguage(const QString& text, const QStringList&) const {
    return dominantLanguage(text);
}

std::shared_ptr<LanguageRecognizer> LanguageRecognizer::shared() {
    return SharedService<LanguageRecognizer, ModuleLanguageRecognizer>::get();
}

void LanguageRecognizer::setShared(std::shared_ptr<LanguageRecognizer> recognizer) {
    SharedService<LanguageRecognizer, ModuleLanguageRecognizer>::set(std::move(recognizer));
}

} // namespace zentrope::platform

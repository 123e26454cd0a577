#include "LanguageRecognizer.h"

#include "PluginLoader.h"
#include "SharedService.h"

#include <mutex>

namespace zentrope::platform {

namespace {

// CLD2, from the language module, loaded by the first question rather than at start. Without
// the module no language is named; the loader has said why in the log.
class ModuleLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override
    {
        const LanguageRecognizer* recognizer = loaded();
        return recognizer ? recognizer->dominantLanguage(text) : std::nullopt;
    }

    std::optional<LanguageHypothesis> dominantLanguage(const QString& text, const QStringList& likely) const override
    {
        const LanguageRecognizer* recognizer = loaded();
        return recognizer ? recognizer->dominantLanguage(text, likely) : std::nullopt;
    }

private:
    const LanguageRecognizer* loaded() const {
        std::call_once(loaded_, [this] {
            recognizer_ = PluginLoader::load<const LanguageRecognizer>(QStringLiteral("language"), "zentrope_language_module")
                              .value_or(nullptr);
        });
        return recognizer_;
    }

    mutable std::once_flag loaded_;
    mutable const LanguageRecognizer* recognizer_ = nullptr;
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

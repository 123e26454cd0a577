/*
 * Answers Qt's lookups of modifier names with Zentrope's localised ones.
 */
#include "ShortcutNamesTranslator.h"

#include "ZentropeLocalisation.h"

#include <cstring>

namespace zentrope {

ShortcutNamesTranslator::ShortcutNamesTranslator(std::optional<QString> language, QObject* parent)
    : QTranslator(parent), language_(std::move(language)) {}

// An empty result makes Qt try the next translator and finally the source text, so other contexts
// and key names such as "Return" keep their usual translation.
QString ShortcutNamesTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!context || !sourceText || std::strcmp(context, "QShortcut") != 0) return {};
    static constexpr std::pair<const char*, const char*> names[] = {
        {"Ctrl", "Ctrl"}, {"Alt", "Alt"}, {"Shift", "Shift"}, {"Meta", "Super"}};
    for (const auto& [qtName, ours] : names)
        if (std::strcmp(sourceText, qtName) == 0) return ZentropeLocalisation::string(QString::fromLatin1(ours), language_);
    return {};
}

} // namespace zentrope

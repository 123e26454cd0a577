/*
 * Builds the shortcut text from translated modifier names, with Shift first and the key in upper
 * case.
 */
#include "ShortcutText.h"

#include "ZentropeLocalisation.h"

namespace zentrope {

QString ctrlShortcutText(QChar key, bool shift) {
    QString text;
    if (shift) text += L(QStringLiteral("Shift")) + QLatin1Char('+');
    return text + L(QStringLiteral("Ctrl")) + QLatin1Char('+') + key.toUpper();
}

} // namespace zentrope

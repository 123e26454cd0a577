#pragma once

#include <QChar>
#include <QString>

namespace zentrope {

// The text of a Ctrl shortcut as tool tips and descriptions show it, with the modifier names of
// the interface language, as the menus show them ("Shift+Ctrl+C", "Umschalt+Strg+C").
QString ctrlShortcutText(QChar key, bool shift = false);

} // namespace zentrope

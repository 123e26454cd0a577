/*
 * Watches the application's show events and moves a submenu to the left of its parent when that
 * parent had itself opened to the left of the menu before it. Menus without two visible ancestors
 * stay where Qt put them.
 */
#include "MenuCascade.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>

namespace zentrope {
namespace {

// The shown menu that holds the menu's own item, if any.
QMenu* parentMenu(const QMenu* menu) {
    // An action can sit in several widgets at once, so the visible menu among them is the one the
    // submenu was opened from.
    for (QObject* holder : menu->menuAction()->associatedObjects())
        if (auto* parent = qobject_cast<QMenu*>(holder); parent && parent->isVisible()) return parent;
    return nullptr;
}

} // namespace

void MenuCascade::install() {
    // One instance, owned by the application. A repeated call installs the same filter again,
    // which Qt doesn't run twice.
    static MenuCascade* const cascade = new MenuCascade(qApp);
    qApp->installEventFilter(cascade);
}

bool MenuCascade::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu) return false;
    QMenu* parent = parentMenu(menu);
    QMenu* grandparent = parent ? parentMenu(parent) : nullptr;
    if (!grandparent) return false;
    const QRect place = menu->geometry();
    const QRect from = parent->geometry();
    const bool parentOpenedLeft = from.center().x() < grandparent->geometry().left();
    // A submenu already lying to the left needs no move.
    if (!parentOpenedLeft || place.left() < from.center().x()) return false;
    const QScreen* screen = parent->screen();
    // Puts the right edge against the parent's left edge: a parent at 600 and a width of 200 give
    // 400.
    const int left = from.left() - place.width();
    if (screen && left < screen->availableGeometry().left()) return false;
    menu->move(left, place.top());
    // The event goes on to the menu even after a move.
    return false;
}

} // namespace zentrope

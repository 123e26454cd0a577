/*
 * Routes selected text through the owner's two callbacks before it leaves the view. The copy key
 * and the menu item both end in copySelection, which may ask; the data for a drag or the X11
 * selection is built in createMimeDataFromSelection, which must not. QTextEdit's copy builds its
 * data there too, so withheld text stays out of the clipboard even when mayCopy agrees.
 */
#include "SelectableTextView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <memory>

namespace zentrope {

SelectableTextView::SelectableTextView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SelectableTextView::copySelection() {
    // An empty selection returns before the owner is asked.
    if (!textCursor().hasSelection() || (mayCopy && !mayCopy())) return;
    copy();
}

void SelectableTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        // Accepted even when refused, so the key goes no further.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void SelectableTextView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!menu) return;
    // The menu's own Copy would write the selection without asking.
    if (auto* copyItem = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
        QObject::disconnect(copyItem, &QAction::triggered, nullptr, nullptr);
        connect(copyItem, &QAction::triggered, this, [this] { copySelection(); });
    }
    menu->exec(event->globalPos());
}

QMimeData* SelectableTextView::createMimeDataFromSelection() const {
    if (isWithheld && isWithheld()) return new QMimeData;
    return QTextEdit::createMimeDataFromSelection();
}

} // namespace zentrope

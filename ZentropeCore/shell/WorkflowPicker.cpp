/*
 * Owns a popup window holding one list, fills and places it beside an anchor, and passes the
 * chosen workflow on. The same popup is reused: closing only hides it, and show loads new choices
 * each time. The list reports choice and cancel through callbacks set in the constructor.
 */
#include "WorkflowPicker.h"

#include "NamedColor.h"
#include "WorkflowPickerList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace zentrope {

WorkflowPicker::WorkflowPicker() : popup_(std::make_unique<QWidget>(nullptr, Qt::Popup)), list_(new WorkflowPickerList(popup_.get())) {
    popup_->setObjectName(QStringLiteral("workflowPicker"));
    QPalette palette = popup_->palette();
    palette.setColor(QPalette::Window, namedColor(NamedColor::windowBackground));
    popup_->setPalette(palette);
    popup_->setAutoFillBackground(true);
    list_->onChoose = [this](const QUuid& id) {
        // Closed before reporting, so the handler finds the picker hidden and could show it again.
        close();
        if (onChoose) onChoose(id);
    };
    list_->onCancel = [this] { close(); };
}

WorkflowPicker::~WorkflowPicker() = default;

WorkflowPickerList* WorkflowPicker::list() const { return list_; }

bool WorkflowPicker::isShown() const { return popup_->isVisible(); }

void WorkflowPicker::close() { popup_->hide(); }

void WorkflowPicker::show(const CaptureWorkflowChoices& choices, QWidget* anchor) {
    if (!anchor || !anchor->window() || !anchor->window()->isVisible() || isShown()) return;
    // The choices go in first because the preferred size depends on the number of rows.
    list_->setChoices(choices);
    const QSize size = list_->preferredSize();
    list_->setGeometry(QRect(QPoint(0, 0), size));
    popup_->resize(size);
    // Below the anchor, or above it where the screen ends.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - size.width() / 2, anchor->height()));
    QPoint origin = below;
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        if (below.y() + size.height() > available.bottom())
            origin.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. A 260 wide popup on a 200 wide area starts at its left edge.
        origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - size.width())));
    }
    popup_->move(origin);
    popup_->show();
    popup_->activateWindow();
    list_->setFocus(Qt::PopupFocusReason);
}

} // namespace zentrope

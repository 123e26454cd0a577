/*
 * Places a pane at the top left of a scrollable page and measures the height it wants, which the
 * window controller uses to size the window.
 */
#include "PreferencesScrollView.h"

#include "PreferencesForm.h"

#include <QVBoxLayout>

namespace zentrope {

PreferencesScrollView::PreferencesScrollView(QWidget* pane, QWidget* parent) : QScrollArea(parent), pane_(pane) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(document);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The alignment keeps the pane at its own size, and the stretch below takes the spare height.
    layout->addWidget(pane_, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);
    setWidget(document);
    // The page follows the viewport's size, so the stretch has space to fill when the pane is
    // short.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
}

int PreferencesScrollView::contentHeight() const {
    pane_->ensurePolished();
    // Labels of a window not shown yet do not pass their new text up; measure afresh.
    for (QWidget* child : pane_->findChildren<QWidget*>()) child->updateGeometry();
    for (QLayout* nested : pane_->findChildren<QLayout*>()) nested->invalidate();
    if (QLayout* layout = pane_->layout()) {
        // The cached sizes must be dropped before activate(), or the old height would be returned.
        layout->invalidate();
        layout->activate();
        // Wrapped text makes the height depend on the width, so it is asked for at the fixed pane
        // width, not the current one.
        if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(PreferencesForm::paneWidth);
    }
    return pane_->sizeHint().height();
}

} // namespace zentrope

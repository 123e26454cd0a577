/*
 * Draws one workflow step as a small rounded chip. The constructor lays out symbol and title once
 * and fixes the size, so a strip can place chips by their size hint; painting fills and outlines
 * the capsule behind them, reading the palette on each paint.
 */
#include "WorkflowCapsuleView.h"

#include "NamedColor.h"
#include "PreferencesForm.h"
#include "WorkflowStepVocabulary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

WorkflowCapsuleView::WorkflowCapsuleView(CaptureWorkflowActionKind kind, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workflowChip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 9, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(this);
    QPixmap symbol = WorkflowStepVocabulary::symbol(kind, 10, WorkflowStepVocabulary::tileColor(kind));
    // Two pixmap pixels count as one layout unit, so the label takes half the pixmap's pixel size.
    symbol.setDevicePixelRatio(2);
    icon->setPixmap(symbol);
    auto* title = new QLabel(CaptureWorkflowActionKinds::shortTitle(kind), this);
    QFont font = title->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    layout->addWidget(icon);
    layout->addWidget(title);
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WorkflowCapsuleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The half-pixel inset keeps the 1-wide outline inside the widget: at height 22 the path runs
    // from 0.5 to 21.5, and its radius of 10.5 makes the ends half circles.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, PreferencesForm::groupFill(palette()));
    painter.setPen(QPen(PreferencesForm::groupBorder(palette()), 1));
    painter.drawPath(capsule);
}

} // namespace zentrope

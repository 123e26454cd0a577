/*
 * Draws a rounded, slightly translucent bar with two zoom buttons, a divider and a label for the
 * zoom text. Clicks go out through callbacks held by the bar, and the owner sends the text back in
 * through setZoomText, so the bar computes no zoom itself. A new text changes the preferred width,
 * which makes the surrounding content view place the bar again. Colours come from the palette and
 * are reapplied whenever it or the style changes.
 */
#include "EditorZoomBarView.h"

#include "ChromeButton.h"
#include "EditorContentView.h"
#include "ZentropeLocalisation.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

EditorZoomBarView::EditorZoomBarView(QWidget* parent)
    : QWidget(parent),
      fitButton_(new ChromeButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), L("Fit to window"), 12, this)),
      actualButton_(new ChromeButton(QStringLiteral("1.magnifyingglass"), L("View at 100%"), 12, this)),
      divider_(new QWidget(this)), zoomLabel_(new QLabel(QStringLiteral("100%"), this)) {
    // Leaves the corners outside the rounded shape, and the 6% that the fill lets through,
    // transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    for (ChromeButton* button : {fitButton_, actualButton_}) button->setFixedSize(26, 24);
    // The callback is looked up at each click, so the owner may set or replace it after
    // construction, and an empty one is skipped.
    connect(fitButton_, &QAbstractButton::clicked, this, [this] { if (onFitToWindow) onFitToWindow(); });
    connect(actualButton_, &QAbstractButton::clicked, this, [this] { if (onActualSize) onActualSize(); });
    divider_->setFixedSize(1, 14);
    // A plain QWidget paints its Window colour only with this set. Without it the divider would
    // not show.
    divider_->setAutoFillBackground(true);

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    zoomLabel_->setFont(font);
    zoomLabel_->setAccessibleName(LF("Zoom: %1$@", zoomLabel_->text()));

    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(3, 3, 10, 3);
    stack->setSpacing(2);
    stack->addWidget(fitButton_, 0, Qt::AlignVCenter);
    stack->addWidget(actualButton_, 0, Qt::AlignVCenter);
    stack->addSpacing(6);
    stack->addWidget(divider_, 0, Qt::AlignVCenter);
    stack->addSpacing(6);
    stack->addWidget(zoomLabel_, 0, Qt::AlignVCenter);
    updateAppearance();
}

// Follows the label's current text, because the layout measures its children.
QSize EditorZoomBarView::sizeHint() const { return layout()->sizeHint(); }

// The text must change before the layout is invalidated, so that the next size hint measures the
// new text. updateGeometry informs an ordinary parent layout, while an EditorContentView is asked
// directly. With another parent, or none, the cast gives null and that step is skipped.
void EditorZoomBarView::setZoomText(const QString& text) {
    zoomLabel_->setText(text);
    zoomLabel_->setAccessibleName(LF("Zoom: %1$@", text));
    layout()->invalidate();
    updateGeometry();
    if (auto* content = dynamic_cast<EditorContentView*>(parentWidget())) content->setNeedsLayout();
}

void EditorZoomBarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only the children's palettes are set in response, so this does not trigger itself again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) updateAppearance();
}

// A role set explicitly on a child no longer follows the parent's palette, so both colours have to
// be copied again after each change. Each palette is taken from the child first, which keeps its
// other roles.
void EditorZoomBarView::updateAppearance() {
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::Window, palette().color(QPalette::Mid));
    divider_->setPalette(dividerPalette);
    QPalette labelPalette = zoomLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    zoomLabel_->setPalette(labelPalette);
    update();
}

void EditorZoomBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset centres the 1 point border inside the widget: a 100 wide bar has its
    // outline at 0.5 and 99.5, so the stroke is not cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94);
    painter.fillPath(path, fill);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.1);
    painter.setPen(QPen(border, 1));
    // The painter has no brush by default, so this adds only the outline on top of the fill.
    painter.drawPath(path);
}

} // namespace zentrope

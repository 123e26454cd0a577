/*
 * Draws a rounded panel sized around one wrapped label. A text given to show makes the panel
 * visible and no text hides it; fit then measures the label and centres the panel, so show has to
 * run before fit. The label's colour is stored in its palette and renewed on each change of
 * appearance, while the fill is worked out anew at every paint.
 */
#include "PreviewActionHint.h"

#include "Appearance.h"
#include "NamedColor.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentrope {

namespace {
constexpr double kCornerRadius = 10;
}

PreviewActionHint::PreviewActionHint(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label_->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    hide();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, namedColor(NamedColor::label));
        label_->setPalette(palette);
        update();
    });
}

QString PreviewActionHint::text() const { return label_->text(); }

void PreviewActionHint::show(const std::optional<QString>& text) {
    label_->setText(text.value_or(QString()));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::label));
    label_->setPalette(palette);
    setVisible(text.has_value());
    update();
}

void PreviewActionHint::fit(const QRectF& area) {
    // Reads the widget's own hidden flag, so a hint that was shown is also sized while its parent
    // is not yet on screen.
    if (isHidden()) return;
    // Of the 52, 32 is the label's side padding and 20 leaves 10 free at each side: an area 320
    // wide wraps at 268, and a line that fills it gives a panel 300 wide.
    const int bound = std::max(1, static_cast<int>(area.width()) - 52);
    const QRect measured = label_->fontMetrics().boundingRect(QRect(0, 0, bound, 100000),
                                                              Qt::AlignCenter | Qt::TextWordWrap, label_->text());
    const double w = std::ceil(measured.width()) + 32;
    // A single line measured 17 high would give 33, so the minimum makes it 36.
    const double h = std::max(std::ceil(measured.height()) + 16, 36.0);
    setGeometry(QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h).toRect());
    label_->setGeometry(rect().adjusted(16, 8, -16, -8));
}

QColor PreviewActionHint::fillColor() const {
    // Painted inside our own window, so the translucent look needs no compositing manager.
    if (platform::Appearance::current().reducesTransparency()) return namedColor(NamedColor::windowBackground);
    QColor color = namedColor(NamedColor::windowBackground);
    color.setAlphaF(0.85f);
    return color;
}

void PreviewActionHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, fillColor());
}

} // namespace zentrope

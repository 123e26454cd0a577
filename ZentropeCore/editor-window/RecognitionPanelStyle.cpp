/*
 * Helpers that build labels, symbols and colours in one style and place widgets by frames with y
 * growing upwards. Placing reads the parent's present height and font fitting reads the label's
 * present size, so callers size a parent before its children and a label before fitting its font.
 */
#include "RecognitionPanelStyle.h"

#include "BottomLeftFrame.h"
#include "RecognitionElidingLabel.h"
#include "SymbolImage.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zentrope::RecognitionPanelStyle {

QFont font(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    // The size is set in whole pixels, at least 1, since Qt accepts no pixel size of zero: 12.5
    // becomes 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    font.setWeight(weight);
    return font;
}

namespace {

// A template, because setText() is not virtual: the concrete type makes an eliding label set its
// tooltip too.
template <typename Label>
Label* styled(Label* view, const QString& text, double points, QFont::Weight weight, NamedColor color) {
    view->setTextFormat(Qt::PlainText);
    view->setText(text);
    view->setFont(font(points, weight));
    setTextColor(view, color);
    return view;
}

} // namespace

RecognitionElidingLabel* label(QWidget* parent, const QString& text, double points, QFont::Weight weight,
                               NamedColor color) {
    return styled(new RecognitionElidingLabel(parent), text, points, weight, color);
}

QLabel* wrappingLabel(QWidget* parent, const QString& text, double points, QFont::Weight weight, NamedColor color) {
    QLabel* view = styled(new QLabel(parent), text, points, weight, color);
    view->setWordWrap(true);
    return view;
}

QPixmap symbol(const QString& name, double points, const QColor& tint, const QWidget* widget) {
    const std::optional<SymbolImage> image = SymbolImage::named(name);
    if (!image) return {};
    return image->pixmap(points, tint, widget ? widget->devicePixelRatioF() : 1.0);
}

void fitFont(QLabel* view, double points, QFont::Weight weight) {
    constexpr double smallest = 8;
    double size = points;
    view->setFont(font(size, weight));
    // From 11 the sizes tried are 11, 10, 9 and 8. A label without word wrap has no height for a
    // width and reports -1, so it counts as fitting at once.
    while (size > smallest && view->heightForWidth(view->width()) > view->height()) {
        size -= 1;
        view->setFont(font(size, weight));
    }
    const bool fits = view->heightForWidth(view->width()) <= view->height();
    view->setToolTip(fits ? QString() : view->text());
}

void place(QWidget* view, const Rect& frame) {
    const QWidget* parent = view->parentWidget();
    setBottomLeftFrame(view, parent ? parent->height() : 0, frame.origin.x, frame.origin.y, frame.size.width,
                       frame.size.height);
}

QColor withAlpha(QColor color, double alpha) {
    // Multiplied rather than replaced, so a colour that is already half transparent at 0.32 ends
    // at 0.16.
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

} // namespace zentrope::RecognitionPanelStyle

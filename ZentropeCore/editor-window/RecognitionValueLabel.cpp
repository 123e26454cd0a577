/*
 * Lays the text out with QTextLayout twice over, once to measure and once to paint. lineCount() is
 * the measure: displayedText() uses it to find the longest shortened text that fits, and
 * fittingHeight() takes the height from it. Painting must keep the same font and wrapping option,
 * or the drawn lines would differ from the measured ones.
 */
#include "RecognitionValueLabel.h"

#include "NamedColor.h"
#include "RecognitionPanelStyle.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace zentrope {

namespace {

QTextOption wrappingOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

RecognitionValueLabel::RecognitionValueLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setFont(RecognitionPanelStyle::font(12));
    setToolTip(text_);
    setAccessibleName(text_);
}

int RecognitionValueLabel::lineCount(const QString& text, double width, double* height) const {
    QTextLayout layout(text, font());
    layout.setTextOption(wrappingOption());
    layout.beginLayout();
    int lines = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        // Lines past the maximum are still counted, so that callers see the overflow, but add no
        // height.
        if (lines < maximumLines) y += line.height();
        ++lines;
    }
    layout.endLayout();
    if (height) *height = y;
    return lines;
}

QString RecognitionValueLabel::displayedText(double width) const {
    if (lineCount(text_, width) <= maximumLines) return text_;
    // The longest middle cut that still fits: keep the first ⌈k/2⌉ and last ⌊k/2⌋ characters.
    const auto cut = [this](qsizetype kept) {
        // With 5 kept, the first 3 and the last 2 characters stand around the ellipsis.
        return text_.left((kept + 1) / 2) + QChar(0x2026) + text_.right(kept / 2);
    };
    qsizetype low = 0;
    // The whole text is already known not to fit, so at least one character goes.
    qsizetype high = text_.size() - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5 the middle is 5, while
        // rounding down would give 4 again and leave low where it was.
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(cut(middle), width) <= maximumLines) low = middle;
        else high = middle - 1;
    }
    // When no tried cut fits, low is still 0 and the ellipsis stands alone.
    return cut(low);
}

double RecognitionValueLabel::fittingHeight(double width) const {
    double height = 0;
    lineCount(displayedText(width), width, &height);
    return std::ceil(height);
}

void RecognitionValueLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(namedColor(NamedColor::label));
    painter.setFont(font());
    QTextLayout layout(displayedText(width()), font());
    layout.setTextOption(wrappingOption());
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width()));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Centred vertically; text taller than the widget starts at the top instead of above it.
    layout.draw(&painter, QPointF(0, std::max(0.0, (height() - y) * 0.5)));
}

} // namespace zentrope

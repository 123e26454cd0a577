/*
 * Wraps, measures and draws text, and searches for the font size at which it fills a box. The free
 * draw() asks fit() for a size and a text, styles them with attributed(), measures the result and
 * paints it centred. fit() tries sizes through fits() and falls back on truncated() when the
 * smallest is still too large. Measuring and painting both go through wrapped(), so the lines that
 * were measured are the lines that get drawn.
 */
#include "TranslationTextLayout.h"

#include "EditorFont.h"
#include "EditorTextDrawing.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace zentrope::TranslationTextLayout {

namespace {

// Qt's text widths are fixed-point; a wider line than this is as good as unbounded.
constexpr double widestLine = 1'000'000;

// The text wrapped at the width, line by line; line breaks in the text start new lines.
std::unique_ptr<QTextLayout> wrapped(const QString& text, const QFont& font, double width) {
    QString lines = text;
    // The pair goes first: replaced one by one, "\r\n" would give two separators and an empty line
    // between them. QTextLayout breaks at the line separator, not at a plain '\n'.
    lines.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    lines.replace(QLatin1Char('\r'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(lines, font, const_cast<QPaintDevice*>(EditorFont::measuringDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // A NaN or infinite width is replaced before the clamp, since std::clamp would let NaN
    // through. A negative width becomes 0.
    const double lineWidth = std::clamp(std::isfinite(width) ? width : widestLine, 0.0, widestLine);
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width comes first because it decides what the line holds and so its height.
        // QTextLayout does not stack lines itself; without setPosition they would all lie at y =
        // 0.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

bool fits(const QString& text, Size box, double fontSize) {
    // The colour has no effect on the size, so any will do here.
    const Size size = attributed(text, fontSize, Qt::black).boundingSize(box.width);
    return size.width <= box.width + 0.5 && size.height <= box.height + 0.5;
}

// Covers the tab and Unicode's space separators, such as the no-break space, but not line breaks:
// a prefix cut just after '\n' keeps it, and the "…" then stands on a line of its own.
bool isTrimmedSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedSpaces(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isTrimmedSpace(text[begin])) ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

// The longest prefix, in whole user-perceived characters, that fits with "…" after it.
QString truncated(const QString& text, Size box, double fontSize) {
    std::vector<qsizetype> ends; // UTF-16 end of each grapheme cluster
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary() returns -1 at the end, which stops the loop. Cutting at these ends keeps
    // surrogate pairs and combining marks whole.
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) ends.push_back(p);
    const auto candidate = [&](std::size_t kept) {
        const QStringView prefix = QStringView(text).left(kept == 0 ? 0 : ends[kept - 1]);
        return trimmedSpaces(prefix) + QChar(ellipsis);
    };
    // Binary search for the most clusters kept. Zero is not tested, so a box too small even for
    // "…" still gets a lone "…".
    std::size_t low = 0, high = ends.size();
    while (low < high) {
        // Rounds up so that low = middle makes progress: with low 3 and high 4, rounding down
        // would give 3 forever.
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(candidate(middle), box, fontSize)) low = middle;
        else high = middle - 1;
    }
    return candidate(low);
}

} // namespace

Fit fit(const QString& text, Size box, double maximumFontSize) {
    double maximum = maximumFontSize, minimum;
    if (!std::isfinite(maximum) || maximum < 1) {
        maximum = minimum = 1;
    } else if (maximum * minimumScale >= minimumFontSize) {
        minimum = maximum * minimumScale;
    } else {
        minimum = std::min(maximum, minimumFontSize);
    }
    // The grid starts at the maximum, so its last size can lie above the minimum. For 28 the
    // minimum is 12.6, giving floor(15.4 × 2) = 30 steps and a smallest size of 28 - 15 = 13.
    const long steps = long(std::floor((maximum - minimum) * 2));
    const auto size = [&](long step) { return maximum - double(step) * 0.5; };

    // Testing the smallest size first gives the search below its invariant: the size at high fits.
    // A larger step means a smaller font, so the search looks for the lowest step that fits.
    if (!fits(text, box, size(steps))) return {size(steps), truncated(text, box, size(steps))};
    long low = 0, high = steps;
    while (low < high) {
        const long middle = (low + high) / 2;
        if (fits(text, box, size(middle))) high = middle;
        else low = middle + 1;
    }
    return {size(low), text};
}

Size Attributed::boundingSize(double width) const {
    const auto layout = wrapped(text, font, width);
    double widest = 0, height = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    return {widest, height};
}

void Attributed::draw(QPainter& painter, const Rect& rect) const {
    const Rect r = rect.standardized();
    const auto layout = wrapped(text, font, r.width());
    painter.save();
    // Translate, then flip: a line at layout y = 20 in a rectangle whose top is 90 lands at 70.
    // Without the flip the glyphs would be upside down in the y-up space.
    painter.translate(r.minX(), r.maxY()); // the text runs top-down from the rectangle's top edge
    painter.scale(1, -1);
    painter.setPen(color);
    layout->draw(&painter, QPointF(0, 0));
    painter.restore();
}

Attributed attributed(const QString& text, double fontSize, const QColor& color) {
    return {text, EditorFont::font(fontSize, EditorFont::Weight::regular), color};
}

void draw(const QString& text, const Rect& box, const EditorColor& color, double maximumFontSize, QPainter& painter) {
    const Rect r = box.standardized();
    const Fit fitted = fit(text, r.size, maximumFontSize);
    const Attributed styled = attributed(fitted.text, fitted.fontSize, color.toQColor());
    const double height = std::ceil(styled.boundingSize(r.width()).height);
    painter.save();
    // Text taller than the box sticks out equally above and below, and this clip cuts it.
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), Qt::IntersectClip);
    styled.draw(painter, Rect(r.minX(), r.midY() - height / 2, r.width(), height));
    painter.restore();
}

} // namespace zentrope::TranslationTextLayout

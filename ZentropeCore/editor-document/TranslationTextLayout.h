#pragma once

// Fits a translation into the box of the text it replaces: the largest font size, on a half-point
// grid below the annotation's font size, at which the wrapped text fits; when even the smallest
// size is too large, the text is shortened and ends in "…". Draws it vertically centred and
// clipped to the box. The editor's compositor draws every translation annotation this way.
//
// Sizes are in the units of the context the text is drawn into (image pixels for the editor).
// A text fits a box when, laid out in the regular interface font and wrapped at the box width
// (at word boundaries, inside a word that is wider than a line), it is at most 0.5 wider and
// 0.5 taller than the box.

#include "EditorColor.h"
#include "Geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;

namespace zentrope::TranslationTextLayout {

// The smallest size tried is this share of the maximum, but see minimumFontSize.
inline constexpr double minimumScale = 0.45;
// No size below this is tried unless the maximum itself is smaller.
inline constexpr double minimumFontSize = 7;
// Ends a shortened text.
inline constexpr char16_t ellipsis = u'\u2026';

struct Fit {
    double fontSize = 0;
    QString text; // the input unchanged, or its shortened form ending in "…"
    friend bool operator==(const Fit&, const Fit&) = default;
};

// The largest fitting size on the grid that hangs from the maximum in half-point steps; the
// smallest size with a shortened text when nothing fits. A maximum below 1 (or not finite)
// counts as 1.
Fit fit(const QString& text, Size box, double maximumFontSize);

// A text styled for drawing: the regular interface font of the size, the colour, word wrapping,
// natural (left) alignment.
struct Attributed {
    QString text;
    QFont font;
    QColor color;

    // The bounding size when wrapped at the width: the widest line by the lines' total height.
    Size boundingSize(double width) const;
    // Draws the wrapped text with its first line at the top of the rectangle, which is in the
    // painter's image space (origin at the bottom left).
    void draw(QPainter& painter, const Rect& rect) const;
};

Attributed attributed(const QString& text, double fontSize, const QColor& color);

// Fits the text into the standardised box, then draws it vertically centred on the box and
// clipped to it; the painter's user space is image space.
void draw(const QString& text, const Rect& box, const EditorColor& color, double maximumFontSize, QPainter& painter);

} // namespace zentrope::TranslationTextLayout

#pragma once

// The geometry of a text annotation's speech bubble, shared by the annotation geometry, the
// compositor and the editor canvas. Image pixels, origin at the bottom left; origin is the
// lower-left corner of the text box inside the bubble, not of the bubble.
//
// With scale s = max(0.25, fontSize / 28) the text box sits 16s from the bubble's left and right
// edges and 12s from its top and bottom, and is at least 96s wide and 36s high.

#include "Geometry.h"

#include <QPainterPath>
#include <QString>

namespace zentrope::EditorTextBubble {

// The default font size of a new text annotation and the reference size for scaling.
inline constexpr double fontSize = 28;

double scale(double fontSize);

// The localised "Type text", measured in place of an empty value.
const QString& placeholder();

// The value (or the placeholder when empty) in the semibold interface font of fontSize pixels.
Size textSize(const QString& value, double fontSize);
Rect bubbleRect(const QString& value, Point origin, double fontSize);
// Where the canvas lays its inline text field.
Rect textRect(const QString& value, Point origin, double fontSize);
// The text origin inside a bubble rectangle, at the font's scale.
Point origin(const Rect& bubble, double fontSize);
// The same at scale 1.
Point origin(const Rect& bubble);
// The origin that centres the bubble on a point.
Point unconstrainedOrigin(Point point, const QString& value, double fontSize);
// The centred origin kept inside the image on each axis; a bubble larger than the image starts
// at its left or bottom edge.
Point origin(Point point, const QString& value, double fontSize, Size imageSize);
// The outline's stroke width.
double lineWidth(double fontSize);
// The rounded bubble, with a pointer towards the anchor when the anchor lies outside it. The path
// is in the same bottom-left coordinates; a painter that draws top-down flips it.
QPainterPath outline(Point anchor, const Rect& bubble);

} // namespace zentrope::EditorTextBubble

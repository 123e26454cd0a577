#pragma once

#include "Geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace zentrope {

// What the selection overlays draw alike. Overlay geometry is kept in view points with the
// origin at the bottom left of the view and y growing upwards, like global points; Qt's
// top-left widget coordinates appear only here, where the painting happens.
namespace OverlayPainting {

// The overlay's dimming: black at 0.42.
QColor dimmingColour();
// The outline of a highlighted window: the system blue at 0.95.
QColor highlightColour();

// A view rectangle or point in the widget coordinates of a view `height` points high, and back.
QRectF toWidget(const Rect& rect, double height);
Point fromWidget(const QPointF& point, double height);
// The global point of a widget position on a view that covers `screenFrame` (global points);
// the view point itself without a frame.
Point globalPoint(const QPointF& widgetPosition, double height, const std::optional<Rect>& screenFrame);

// The system font at a size in points, of a weight.
QFont systemFont(double points, QFont::Weight weight);

// Draws a line of text whose box has its bottom left at `origin`, unclipped, in the painter's
// font and pen.
void drawText(QPainter& painter, const QString& text, const Point& origin, double height);

// Where translucent windows show black (no compositing manager), an overlay paints a still of
// the screen under it, its `backdrop`, scaled to the view: under the dimming, and in every hole
// where it would otherwise be clear. A null backdrop leaves the overlay see-through.

// Dims the whole view, over its backdrop.
void dim(QPainter& painter, const Rect& bounds, double height, const QImage& backdrop = {});
// Clears `rect` to full transparency, or shows the backdrop there (the state of the painter is
// kept).
void clear(QPainter& painter, const Rect& rect, double height, const QImage& backdrop = {});
// Cuts a highlighted window out of the dimming and outlines it 1 point inside its edge.
void cutOutHighlight(QPainter& painter, const Rect& rect, double height, const QImage& backdrop = {});

} // namespace OverlayPainting

} // namespace zentrope

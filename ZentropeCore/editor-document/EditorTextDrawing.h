#pragma once

// Upright text in image space. The editor's painters map image space (origin at the bottom left,
// y upwards) onto top-down devices by flipping; shapes take the flip, text must not. These
// helpers undo the flip around each text and lay text out against a 72 dpi device, so a font of
// n points is n pixels of image space on every device the text lands on (bitmaps, the canvas at
// any zoom).

#include "Geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPaintDevice;

namespace zentrope::EditorTextDrawing {

// Draws the text in the colour with the lines ("\n" separates them) stacked from the top of the
// text box whose bottom-left corner is `origin`; the box is as tall as EditorFont::textSize
// measures it (first line's height plus one line spacing per further line). The painter's user
// space is image space.
void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, Point origin);

} // namespace zentrope::EditorTextDrawing

#pragma once

// The one font family that stands in for the system interface font wherever the editor document
// measures or draws text (bubbles, ruler labels, step numbers, translations): DejaVu Sans from
// fonts-dejavu-core, so sizes are the same on every machine and in tests.
//
// Sizes are in image pixels. The fonts are sized in points and measured against a 72 dpi device,
// so one point is one pixel; text drawn through EditorTextDrawing (laid out against the same
// resolution) matches the measurement on any device.
//
// A measured text box is the size of its lines stacked from the top: width = the widest line's
// advance, height = the first line's height (ascent + descent) plus one line spacing for each
// further line. Lines are separated by "\n".

#include "Geometry.h"

#include <QFont>
#include <QPaintDevice>
#include <QString>

namespace zentrope::EditorFont {

inline constexpr const char* family = "DejaVu Sans";

enum class Weight { regular, semibold, bold };

QFont font(double pixelSize, Weight weight);

// The 72 dpi device that every measurement and layout of editor text uses (one per thread).
const QPaintDevice* measuringDevice();

// The size of a text in a font, as described above.
Size textSize(const QString& text, const QFont& font);

} // namespace zentrope::EditorFont

#pragma once

#include "Geometry.h"
#include "NamedColor.h"

#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace zentrope {

class RecognitionElidingLabel;

// The look shared by the recognition panel and its rows: the interface font at a size in points,
// labels in a named colour, tinted symbols, and frames given with y growing upwards from the
// bottom edge of the parent, as the panel's layouts are written.
namespace RecognitionPanelStyle {

QFont font(double points, QFont::Weight weight = QFont::Normal);
// A one-line label, cut at its end when too narrow, in the font and the named colour.
RecognitionElidingLabel* label(QWidget* parent, const QString& text, double points, QFont::Weight weight,
                               NamedColor color);
// A label that wraps its words, in the font and the named colour.
QLabel* wrappingLabel(QWidget* parent, const QString& text, double points, QFont::Weight weight, NamedColor color);
// The symbol drawn at the point size in the tint, at the widget's pixel ratio; empty when the
// drawing is missing.
QPixmap symbol(const QString& name, double points, const QColor& tint, const QWidget* widget);
// Gives a wrapping label the largest font, from the points down to a smallest readable size,
// at which its text fits the label's frame: a translation a line longer than English lost its
// last line. Text that fits at no size is shown in full in the label's tooltip.
void fitFont(QLabel* view, double points, QFont::Weight weight = QFont::Normal);
// Places the view at a frame measured from its parent's bottom-left corner.
void place(QWidget* view, const Rect& frame);
// The colour at a reduced alpha.
QColor withAlpha(QColor color, double alpha);

} // namespace RecognitionPanelStyle

} // namespace zentrope

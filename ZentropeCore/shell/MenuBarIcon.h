#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace zentrope {

// The status item's icon, drawn in code: a viewfinder of four corner brackets around a small
// filled rounded square. While an update waits, a round hole is cut at the top right for the
// update dot.
namespace MenuBarIcon {

// In points.
inline constexpr QSizeF size{18, 18};
// In the image's coordinates, origin at the bottom left.
inline constexpr QPointF updateDotCentre{15.5, 15.5};
inline constexpr double updateBadgeDiameter = 8;
inline constexpr double updateBadgeGap = 1;

// A template image: only its shape counts (drawn black on transparent), and the panel tints
// it. The accessibility description is for the status item's tool tip and screen readers.
struct Image {
    QImage shape;
    QString accessibilityDescription;
};

// The icon at the device pixel ratio (the image has that ratio set).
Image image(const QString& accessibilityDescription, bool updateAvailable = false, qreal devicePixelRatio = 1);
// The shape in one colour, its alpha kept: the template tinted for the panel.
QImage tinted(const QImage& shape, const QColor& colour);
// The shape as the tray shows it: a light glyph inside a dark outline, so that it reads on
// light and dark panels alike (a tray host does not tell us its colour).
QImage forPanel(const QImage& shape);

} // namespace MenuBarIcon

} // namespace zentrope

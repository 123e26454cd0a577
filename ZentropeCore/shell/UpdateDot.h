#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

namespace zentrope {

// The small blue dot with an upward arrow that marks the status icon while an update waits. The
// tray takes whole images, so the dot is drawn into the icon (into the hole the icon leaves for
// it) rather than laid over it.
namespace UpdateDot {

inline const QString layerName = QStringLiteral("zentrope.updateDot");
// Points; the icon's badge hole is made for it.
inline constexpr double diameter = 8;
inline const QString pulseKey = QStringLiteral("pulse");
// The largest scale of the pulse.
inline constexpr double pulseScale = 1.4;

// The dot's centre in the icon's top-left points, for an icon of the given size in points.
QPointF corner(const QSizeF& iconSize);
// The icon with the dot drawn on its badge centre at the scale.
QImage show(const QImage& icon, double scale = 1);

} // namespace UpdateDot

} // namespace zentrope

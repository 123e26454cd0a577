/*
 * Computes with rectangles through their edges: minX() to maxY() order the two ends of each side,
 * so a negative width or height needs no special case elsewhere. The null rectangle is marked by
 * an infinite origin, and the operations test for it first, since arithmetic on infinities would
 * give NaN.
 */
#include "Geometry.h"

#include <algorithm>

namespace zentrope {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

Rect Rect::null() { return {kInfinity, kInfinity, 0, 0}; }

// One infinite coordinate is enough, of either sign.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

double Rect::minX() const { return isNull() ? kInfinity : std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return isNull() ? kInfinity : std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return isNull() ? -kInfinity : std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return isNull() ? -kInfinity : std::max(origin.y, origin.y + size.height); }
// For the null rectangle this adds infinity and minus infinity, which is NaN; check isNull()
// before using a centre.
double Rect::midX() const { return (minX() + maxX()) / 2; }
double Rect::midY() const { return (minY() + maxY()) / 2; }

Rect Rect::standardized() const {
    if (isNull()) return null();
    return {minX(), minY(), width(), height()};
}

Rect Rect::integral() const {
    if (isNull()) return null();
    const Rect r = standardized();
    const double x0 = std::floor(r.minX());
    const double y0 = std::floor(r.minY());
    const double x1 = std::ceil(r.maxX());
    const double y1 = std::ceil(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    const Rect r = standardized();
    const double w = r.size.width - 2 * dx;
    const double h = r.size.height - 2 * dy;
    // A size of exactly 0 is kept as an empty rectangle: a width of 10 inset by 5 leaves 0, while
    // 6 leaves -2 and gives null.
    if (w < 0 || h < 0) return null();
    return {r.origin.x + dx, r.origin.y + dy, w, h};
}

Rect Rect::inset(const EdgeInsets& e) const {
    if (isNull()) return null();
    // Insets name the visual top, which is the maximum y in a bottom-left system.
    const Rect r = standardized();
    const double w = r.size.width - e.left - e.right;
    const double h = r.size.height - e.top - e.bottom;
    if (w < 0 || h < 0) return null();
    return {r.origin.x + e.left, r.origin.y + e.bottom, w, h};
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null();
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

// The result also covers the gap between the two. An empty rectangle that is not null still counts
// and can stretch it.
Rect Rect::united(const Rect& o) const {
    if (isNull()) return o.standardized();
    if (o.isNull()) return standardized();
    const double x0 = std::min(minX(), o.minX());
    const double y0 = std::min(minY(), o.minY());
    const double x1 = std::max(maxX(), o.maxX());
    const double y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersected(const Rect& o) const {
    if (isNull() || o.isNull()) return null();
    const double x0 = std::max(minX(), o.minX());
    const double y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX());
    const double y1 = std::min(maxY(), o.maxY());
    // Touching edges give an empty, not a null, rectangle.
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::intersects(const Rect& o) const {
    const Rect r = intersected(o);
    return !r.isEmpty();
}

// The low edges belong to the rectangle and the high ones do not: from 0 to 10, 0 is inside and 10
// is outside. Adjoining rectangles therefore share no point.
bool Rect::contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

// Here the edges are inclusive, so a rectangle contains itself.
bool Rect::contains(const Rect& o) const {
    if (isNull() || o.isNull()) return false;
    return o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY() && o.maxY() <= maxY();
}

} // namespace zentrope

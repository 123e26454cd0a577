#pragma once

// Point, size, rectangle and edge insets with the semantics the whole system relies on:
// a y axis that grows upwards (origin at the bottom left), a null rectangle that absorbs
// unions and results from empty intersections, and standardised rectangles whose size is
// never negative. QRect/QRectF are not used for core geometry because their notion of
// top and bottom is the opposite one.

#include <cmath>
#include <limits>

namespace zentrope {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    // The null rectangle: the result of intersecting disjoint rectangles.
    static Rect null();
    static constexpr Rect zero() { return {}; }

    bool isNull() const;
    // Null, or with a zero (or negative) width or height.
    bool isEmpty() const;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const;
    // The smallest rectangle with integral origin and size that contains this one.
    Rect integral() const;
    // Shrinks each side by dx and dy (grows for negative values); null when nothing is left.
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    Rect united(const Rect& other) const;
    Rect intersected(const Rect& other) const;
    bool intersects(const Rect& other) const;
    bool contains(Point p) const;
    bool contains(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace zentrope

// The geometry of every annotation case: extents, handles, drags, moves and hit tests. Every
// member is a pure function of the annotation's values.

#include "EditorAnnotation.h"
#include "EditorRulerMetrics.h"
#include "EditorTextBubble.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrope {

namespace {

// Joins several lambdas into one callable so that std::visit picks the arm by overload resolution.
// An arm naming a struct beats a generic one, and a generic arm with a requires clause takes part
// only for types that satisfy it. A case that no arm accepts is a compile error, not a silent
// skip.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

using A = EditorAnnotation;
using H = EditorResizeHandle;

// A negative inset grows the box by d on each side: {0, 0, 10, 10} with d = 2 becomes {-2, -2, 14,
// 14}.
Rect outset(const Rect& rect, double d) { return rect.insetBy(-d, -d); }

Rect boxOf(Point a, Point b) { return rectSpanning(a, b); }

// The list must not be empty, since front() is undefined on an empty vector; callers test for that
// first. Seeding from the first point, not from zero, keeps the origin out of the box of a stroke
// drawn elsewhere.
Rect boxOf(const std::vector<Point>& points) {
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Half the stroke lies on either side of the line, which also gives a level or upright line a box
// with some thickness. The floor at 0 stops a negative width from shrinking the box.
Rect lineBounds(Point from, Point to, double lineWidth) { return outset(boxOf(from, to), std::max(lineWidth / 2, 0.0)); }

Point moved(Point p, Size d) { return {p.x + d.width, p.y + d.height}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment a–b; a zero-length segment measures to a.
double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    // length is the squared length, which is enough for the division below. The negated test also
    // catches NaN, which a plain comparison with zero would let through.
    if (!(length > 0)) return distance(p, a);
    // The clamp keeps the nearest point on the segment and not on its endless line. For a = (0,
    // 0), b = (10, 0) and p = (13, 4), the raw value 1.3 becomes 1, the nearest point is (10, 0)
    // and the distance is 5.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

// Runs clockwise from the top left. The top handles use maxY because y grows upwards. The
// rectangle should be standardised already, as it is used as given.
std::vector<A::HandlePoint> boxHandles(const Rect& r) {
    return {{H::topLeft, {r.minX(), r.maxY()}},    {H::top, {r.midX(), r.maxY()}},
            {H::topRight, {r.maxX(), r.maxY()}},   {H::right, {r.maxX(), r.midY()}},
            {H::bottomRight, {r.maxX(), r.minY()}}, {H::bottom, {r.midX(), r.minY()}},
            {H::bottomLeft, {r.minX(), r.minY()}}, {H::left, {r.minX(), r.midY()}}};
}

// Compares enum values, so it holds only while the eight box handles come first in
// EditorResizeHandle with left as the last of them. Inserting or reordering values there changes
// what counts as a box handle here.
bool isBoxHandle(H handle) { return static_cast<int>(handle) <= static_cast<int>(H::left); }

bool isCorner(H handle) {
    return handle == H::topLeft || handle == H::topRight || handle == H::bottomRight || handle == H::bottomLeft;
}

// An edge dragged past its opposite flips the rectangle; no side becomes shorter than 2 pixels.
Rect resizedRect(const Rect& rect, H handle, Point p) {
    // Works on edges instead of origin and size, so each handle overwrites just the one or two
    // edges it touches and the others stay put.
    const Rect r = rect.standardized();
    double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY();
    switch (handle) {
    case H::topLeft: minX = p.x; maxY = p.y; break;
    case H::top: maxY = p.y; break;
    case H::topRight: maxX = p.x; maxY = p.y; break;
    case H::right: maxX = p.x; break;
    case H::bottomRight: maxX = p.x; minY = p.y; break;
    case H::bottom: minY = p.y; break;
    case H::bottomLeft: minX = p.x; minY = p.y; break;
    case H::left: minX = p.x; break;
    default: break;
    }
    // The edges may have crossed by now. With x from 10 to 50 and the left edge dragged to 70,
    // minX is 70 and maxX is 50, giving x = 50 and width 20. The 2-pixel floor extends from the
    // lower coordinate: the right edge dragged to 10.5 gives x = 10 and width 2.
    return {std::min(minX, maxX), std::min(minY, maxY), std::max(2.0, std::abs(maxX - minX)),
            std::max(2.0, std::abs(maxY - minY))};
}

// Replaces the off-axis coordinate of the end by that of the start: a horizontal ruler from (10,
// 20) to (50, 27) ends at (50, 20).
Point axisLockedEnd(EditorRulerOrientation orientation, Point start, Point end) {
    return orientation == EditorRulerOrientation::vertical ? Point{start.x, end.y} : Point{end.x, start.y};
}

// The bubble is never stored but measured from the text, origin and font size on each call. The
// anchor plays no part, so code that needs the pointer tip has to add it separately.
Rect bubbleOf(const A::Text& text) { return EditorTextBubble::bubbleRect(text.value, text.origin, text.fontSize); }

// Thin strokes get a fixed reach of 8 pixels so they can still be picked; from a width of about
// 2.7 the stroke decides, so width 4 gives 12.
double strokeTolerance(double lineWidth) { return std::max(8.0, 3 * lineWidth); }

// The cases whose whole geometry is their rect member. The arms using this trait read a.rect, so a
// type listed here must have one. A new rectangle-like case has to be added, or most visits below
// will not compile; contains() would still accept it through its catch-all arm.
template <typename T>
constexpr bool isRectCase = std::is_same_v<T, A::Rectangle> || std::is_same_v<T, A::Ellipse> ||
                            std::is_same_v<T, A::Spotlight> || std::is_same_v<T, A::Redact> ||
                            std::is_same_v<T, A::Blur> || std::is_same_v<T, A::Erase> ||
                            std::is_same_v<T, A::Highlight> || std::is_same_v<T, A::Translation>;

// The cases described by start and end alone. Ruler also has both but stays out, because its end
// is axis-locked and its label needs handling of its own.
template <typename T>
constexpr bool isSegmentCase = std::is_same_v<T, A::Arrow> || std::is_same_v<T, A::Line>;

} // namespace

EditorAnnotation::MagnifyGeometry EditorAnnotation::magnifyGeometry(Point anchor, Point center, double sourceDiameter,
                                                                    double zoom) {
    // The floors keep both circles at least one pixel wide even for the default zeros, so the
    // squares are never empty or inverted. contains() repeats these limits, and the two must
    // change together.
    const double s = std::max(1.0, sourceDiameter);
    const double z = std::max(0.01, zoom);
    const double d = std::max(1.0, s * z);
    MagnifyGeometry geometry;
    geometry.sourceRect = {anchor.x - s / 2, anchor.y - s / 2, s, s};
    geometry.destinationRect = {center.x - d / 2, center.y - d / 2, d, d};
    const double g = distance(anchor, center);
    // The connector runs from rim to rim and exists only when there is a gap. With anchor (0, 0),
    // center (200, 0), diameter 100 and zoom 2, the radii are 50 and 100, so it goes from (50, 0)
    // to (100, 0). As the radii add up to at least 1, g is never zero in the division.
    if (g > s / 2 + d / 2) {
        const double ux = (center.x - anchor.x) / g, uy = (center.y - anchor.y) / g;
        geometry.lineStart = {anchor.x + ux * s / 2, anchor.y + uy * s / 2};
        geometry.lineEnd = {center.x - ux * d / 2, center.y - uy * d / 2};
    } else {
        // A zero-length line at the anchor adds nothing new to the bounds, and segmentDistance
        // measures it as a single point.
        geometry.lineStart = geometry.lineEnd = anchor;
    }
    return geometry;
}

std::int64_t EditorAnnotation::pixelDistance(EditorRulerOrientation orientation, Point start, Point end) {
    // Only the difference along the axis counts, so a raw end and an axis-locked end give the same
    // length and callers may pass either.
    const double delta = std::abs(orientation == EditorRulerOrientation::horizontal ? end.x - start.x : end.y - start.y);
    // Infinite or undefined coordinates measure the minimum rather than overflowing.
    if (!std::isfinite(delta)) return 1;
    // std::round takes halves away from zero, which is upwards here since delta is not negative:
    // 2.5 gives 3. The cap keeps the value inside the range of int64 before the cast, and 0.4
    // rounds to 0 and is then raised to 1.
    const double rounded = std::min(std::round(delta), 1e15);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(rounded));
}

EditorAnnotation EditorAnnotation::makeRuler(EditorRulerOrientation orientation, Point start, Point end,
                                             std::optional<Point> labelOrigin, const EditorColor& color,
                                             double lineWidth) {
    // The end is locked before it is stored and before the label is placed, so the default label
    // sits beside the line that is really drawn. The pixel count goes into the placement as well.
    const Point lockedEnd = axisLockedEnd(orientation, start, end);
    const std::int64_t pixels = pixelDistance(orientation, start, end);
    const Point label = labelOrigin ? *labelOrigin : EditorRulerMetrics::labelOrigin(orientation, start, lockedEnd, pixels);
    return Ruler{orientation, start, lockedEnd, label, color, lineWidth};
}

std::optional<EditorAnnotation::RulerGeometry> EditorAnnotation::rulerGeometry() const {
    const auto* ruler = as<Ruler>();
    if (!ruler) return std::nullopt;
    RulerGeometry g;
    g.orientation = ruler->orientation;
    g.start = ruler->start;
    // Locks the end again because a Ruler can be built directly, without makeRuler, with an end
    // off the axis.
    g.end = axisLockedEnd(ruler->orientation, ruler->start, ruler->end);
    const Point s = ruler->start;
    if (ruler->orientation == EditorRulerOrientation::horizontal) {
        // Ticks cross the line at right angles, 6 pixels to each side. A horizontal ruler from
        // (10, 20) to (50, 20) gets ticks from (10, 14) to (10, 26) and from (50, 14) to (50, 26).
        g.firstTickStart = {s.x, s.y - 6};
        g.firstTickEnd = {s.x, s.y + 6};
        g.secondTickStart = {g.end.x, s.y - 6};
        g.secondTickEnd = {g.end.x, s.y + 6};
    } else {
        g.firstTickStart = {s.x - 6, s.y};
        g.firstTickEnd = {s.x + 6, s.y};
        g.secondTickStart = {s.x - 6, g.end.y};
        g.secondTickEnd = {s.x + 6, g.end.y};
    }
    g.labelRect = EditorRulerMetrics::labelRect(pixelDistance(ruler->orientation, ruler->start, ruler->end),
                                                ruler->labelOrigin);
    g.lineWidth = ruler->lineWidth;
    return g;
}

std::optional<std::int64_t> EditorAnnotation::rulerPixels() const {
    const auto* ruler = as<Ruler>();
    if (!ruler) return std::nullopt;
    return pixelDistance(ruler->orientation, ruler->start, ruler->end);
}

Rect EditorAnnotation::bounds() const {
    return std::visit(
        Overloaded{
            [](const Rectangle& a) { return outset(a.rect.standardized(), a.lineWidth); },
            [](const Ellipse& a) { return outset(a.rect.standardized(), a.lineWidth); },
            [](const auto& a) -> Rect
                requires isSegmentCase<std::decay_t<decltype(a)>>
            {
                // Leaves two line widths on each side, hence four in the size. From (0, 0) to (10,
                // 0) at width 3 the result is {-6, -6, 22, 12}.
                const double w = a.lineWidth;
                return {std::min(a.start.x, a.end.x) - 2 * w, std::min(a.start.y, a.end.y) - 2 * w,
                        std::abs(a.end.x - a.start.x) + 4 * w, std::abs(a.end.y - a.start.y) + 4 * w};
            },
            [](const Freehand& a) {
                // The empty check has to come before boxOf, which reads the first point.
                return a.points.empty() ? Rect::zero() : outset(boxOf(a.points), a.lineWidth);
            },
            [](const Text& a) {
                // Grows the bubble by half its outline, then joins an 8 by 8 square around the
                // anchor so that the pointer tip is covered however far it is from the text.
                const Rect bubble = outset(bubbleOf(a), EditorTextBubble::lineWidth(a.fontSize) / 2);
                return bubble.united({a.anchor.x - 4, a.anchor.y - 4, 8, 8});
            },
            [](const Step& a) {
                // Uses the same 8-pixel margin around the disc as the hit test: a diameter of 24
                // gives a square of side 40.
                const double half = a.diameter / 2 + 8;
                return Rect{a.center.x - half, a.center.y - half, 2 * half, 2 * half};
            },
            [](const Magnify& a) {
                const MagnifyGeometry g = magnifyGeometry(a.anchor, a.center, a.sourceDiameter, a.zoom);
                // Joins both squares with the connector, then grows the whole by the line width.
                // Anchor (0, 0), center (200, 0), diameter 100, zoom 2 and width 3 give a union of
                // {-50, -100, 350, 200} and a result of {-53, -103, 356, 206}.
                const Rect all =
                    g.sourceRect.united(g.destinationRect).united(lineBounds(g.lineStart, g.lineEnd, a.lineWidth));
                return outset(all, a.lineWidth);
            },
            [this](const Ruler& a) {
                // The optional has a value here because this arm runs only while the variant holds
                // a Ruler.
                const RulerGeometry g = *rulerGeometry();
                return lineBounds(g.start, g.end, a.lineWidth)
                    .united(lineBounds(g.firstTickStart, g.firstTickEnd, a.lineWidth))
                    .united(lineBounds(g.secondTickStart, g.secondTickEnd, a.lineWidth))
                    .united(g.labelRect);
            },
            [](const auto& a) -> Rect
                requires(isRectCase<std::decay_t<decltype(a)>>)
            { return a.rect.standardized(); },
        },
        value_);
}

Rect EditorAnnotation::contentBounds() const {
    // An arrow from (0, 0) to (10, 0) yields {0, 0, 10, 0}, so a zero height or width is a normal
    // result. Text, step and ruler return bounds() unchanged, their margins included.
    return std::visit(
        Overloaded{
            [](const auto& a) -> Rect
                requires(isRectCase<std::decay_t<decltype(a)>>)
            { return a.rect.standardized(); },
            [](const auto& a) -> Rect
                requires isSegmentCase<std::decay_t<decltype(a)>>
            { return boxOf(a.start, a.end); },
            [](const Freehand& a) { return a.points.empty() ? Rect::zero() : boxOf(a.points); },
            [](const Magnify& a) {
                const MagnifyGeometry g = magnifyGeometry(a.anchor, a.center, a.sourceDiameter, a.zoom);
                return g.sourceRect.united(g.destinationRect).united(boxOf(g.lineStart, g.lineEnd));
            },
            [this](const auto& a) -> Rect
                requires(std::is_same_v<std::decay_t<decltype(a)>, Text> ||
                         std::is_same_v<std::decay_t<decltype(a)>, Step> ||
                         std::is_same_v<std::decay_t<decltype(a)>, Ruler>)
            { return bounds(); },
        },
        value_);
}

std::vector<EditorAnnotation::HandlePoint> EditorAnnotation::resizeHandlePoints() const {
    // The handles offered here are the ones resized() acts on, so a handle added to one needs its
    // counterpart in the other. Freehand and step offer none and cannot be resized.
    return std::visit(
        Overloaded{
            [](const auto& a) -> std::vector<HandlePoint>
                requires(isRectCase<std::decay_t<decltype(a)>>)
            { return boxHandles(a.rect.standardized()); },
            [](const auto& a) -> std::vector<HandlePoint>
                requires isSegmentCase<std::decay_t<decltype(a)>>
            { return {{H::start, a.start}, {H::end, a.end}}; },
            [](const Freehand&) { return std::vector<HandlePoint>{}; },
            [](const Step&) { return std::vector<HandlePoint>{}; },
            [](const Text& a) {
                auto handles = boxHandles(bubbleOf(a));
                handles.push_back({H::anchor, a.anchor});
                return handles;
            },
            [](const Magnify& a) {
                // The box handles sit around the enlarged circle, not the source, and resized()
                // measures their drags from center accordingly.
                auto handles = boxHandles(magnifyGeometry(a.anchor, a.center, a.sourceDiameter, a.zoom).destinationRect);
                handles.push_back({H::center, a.center});
                handles.push_back({H::anchor, a.anchor});
                return handles;
            },
            [this](const Ruler&) {
                // Takes the end from the computed geometry so its handle sits on the drawn line.
                // The label handle is the middle of the box, the point that a label drag places
                // under the pointer.
                const RulerGeometry g = *rulerGeometry();
                return std::vector<HandlePoint>{
                    {H::start, g.start}, {H::end, g.end}, {H::label, {g.labelRect.midX(), g.labelRect.midY()}}};
            },
        },
        value_);
}

std::optional<EditorAnnotation> EditorAnnotation::resized(EditorResizeHandle handle, Point p) const {
    // p is an absolute canvas position, not a distance moved. The arms that change something take
    // their case by value, so this annotation stays as it was.
    return std::visit(
        Overloaded{
            [&](auto a) -> std::optional<EditorAnnotation>
                requires(isRectCase<std::decay_t<decltype(a)>>)
            {
                a.rect = resizedRect(a.rect, handle, p);
                return EditorAnnotation(std::move(a));
            },
            [&](auto a) -> std::optional<EditorAnnotation>
                requires isSegmentCase<std::decay_t<decltype(a)>>
            {
                if (handle == H::start) a.start = p;
                else if (handle == H::end) a.end = p;
                else return std::nullopt;
                return EditorAnnotation(std::move(a));
            },
            [](const Freehand&) -> std::optional<EditorAnnotation> { return std::nullopt; },
            [](const Step&) -> std::optional<EditorAnnotation> { return std::nullopt; },
            [&](Text a) -> std::optional<EditorAnnotation> {
                if (handle == H::anchor) {
                    a.anchor = p;
                    return EditorAnnotation(std::move(a));
                }
                if (!isBoxHandle(handle)) return std::nullopt;
                const Rect bubble = bubbleOf(a);
                const Rect dragged = resizedRect(bubble, handle, p);
                // Text scales through its font size. A side handle uses the factor of its own
                // direction and a corner the smaller of the two. A 100 by 40 bubble pulled to a
                // width of 150 by its right handle gives 1.5, turning size 20 into 30. The floor
                // of 1 avoids a division by zero.
                const double sx = dragged.width() / std::max(1.0, bubble.width());
                const double sy = dragged.height() / std::max(1.0, bubble.height());
                double factor = sx;
                if (isCorner(handle)) factor = std::min(sx, sy);
                else if (handle == H::top || handle == H::bottom) factor = sy;
                a.fontSize = std::max(8.0, std::min(144.0, a.fontSize * factor));
                // Must follow the font size change, as the origin depends on it. The dragged
                // rectangle itself is not kept: later bubbles are measured afresh from this origin
                // and size.
                a.origin = EditorTextBubble::origin(dragged, a.fontSize);
                return EditorAnnotation(std::move(a));
            },
            [&](Magnify a) -> std::optional<EditorAnnotation> {
                if (handle == H::anchor) a.anchor = p;
                else if (handle == H::center) a.center = p;
                else if (isBoxHandle(handle)) {
                    // The pointer's distance from center becomes the new shown radius, at least 8,
                    // and dividing by the zoom turns it into a source diameter. With center (200,
                    // 0), zoom 2 and the right handle at x = 260, the radius is 60 and the source
                    // diameter 60, before clamping. Zoom and center stay fixed.
                    const double dx = std::abs(p.x - a.center.x), dy = std::abs(p.y - a.center.y);
                    double d = dx;
                    if (isCorner(handle)) d = std::max(dx, dy);
                    else if (handle == H::top || handle == H::bottom) d = dy;
                    const double diameter = 2 * std::max(d, 8.0) / std::max(a.zoom, 0.01);
                    a.sourceDiameter = std::clamp(diameter, EditorMagnifyConfiguration::minimumSourceDiameter,
                                                  EditorMagnifyConfiguration::maximumSourceDiameter);
                } else {
                    return std::nullopt;
                }
                return EditorAnnotation(std::move(a));
            },
            [&](Ruler a) -> std::optional<EditorAnnotation> {
                // Dragging an end changes only its coordinate along the axis, so the ruler stays
                // straight: the end of a ruler from (10, 20) to (50, 20) dragged to (80, 33) lands
                // on (80, 20). The label origin is left alone.
                const bool horizontal = a.orientation == EditorRulerOrientation::horizontal;
                if (handle == H::label) {
                    const Rect label = EditorRulerMetrics::labelRect(
                        pixelDistance(a.orientation, a.start, a.end), a.labelOrigin);
                    // Shifts the origin by the gap between the box centre and the pointer: a
                    // centre at (30, 40) dragged to (35, 38) moves the origin by (5, -2).
                    a.labelOrigin = {a.labelOrigin.x + p.x - label.midX(), a.labelOrigin.y + p.y - label.midY()};
                } else if (handle == H::start) {
                    (horizontal ? a.start.x : a.start.y) = horizontal ? p.x : p.y;
                } else if (handle == H::end) {
                    a.end = horizontal ? Point{p.x, a.start.y} : Point{a.start.x, p.y};
                } else {
                    return std::nullopt;
                }
                return EditorAnnotation(std::move(a));
            },
        },
        value_);
}

EditorAnnotation EditorAnnotation::translated(Size d) const {
    // Each arm must shift every stored position by the same offset; a point left out would distort
    // the mark. Sizes, widths and colours are copied as they are.
    return std::visit(
        Overloaded{
            [&](auto a) -> EditorAnnotation
                requires(isRectCase<std::decay_t<decltype(a)>>)
            {
                a.rect = a.rect.offsetBy(d.width, d.height);
                return a;
            },
            [&](auto a) -> EditorAnnotation
                requires isSegmentCase<std::decay_t<decltype(a)>>
            {
                a.start = moved(a.start, d);
                a.end = moved(a.end, d);
                return a;
            },
            [&](Freehand a) -> EditorAnnotation {
                for (Point& p : a.points) p = moved(p, d);
                return a;
            },
            [&](Text a) -> EditorAnnotation {
                a.anchor = moved(a.anchor, d);
                a.origin = moved(a.origin, d);
                return a;
            },
            [&](Step a) -> EditorAnnotation {
                a.center = moved(a.center, d);
                return a;
            },
            [&](Magnify a) -> EditorAnnotation {
                a.anchor = moved(a.anchor, d);
                a.center = moved(a.center, d);
                return a;
            },
            [&](Ruler a) -> EditorAnnotation {
                // The label has its own stored origin, so it would stay behind if only the two
                // ends moved.
                a.start = moved(a.start, d);
                a.end = moved(a.end, d);
                a.labelOrigin = moved(a.labelOrigin, d);
                return a;
            },
        },
        value_);
}

// Moves the source circle alone. The connector needs no update, since magnifyGeometry derives it
// from anchor and center each time.
std::optional<EditorAnnotation> EditorAnnotation::movedMagnifySource(Size d) const {
    const auto* magnify = as<Magnify>();
    if (!magnify) return std::nullopt;
    Magnify copy = *magnify;
    copy.anchor = moved(copy.anchor, d);
    return EditorAnnotation(std::move(copy));
}

std::optional<EditorAnnotation> EditorAnnotation::movedMagnifyCenter(Size d) const {
    const auto* magnify = as<Magnify>();
    if (!magnify) return std::nullopt;
    Magnify copy = *magnify;
    copy.center = moved(copy.center, d);
    return EditorAnnotation(std::move(copy));
}

std::optional<EditorAnnotation> EditorAnnotation::recoloured(const EditorColor& color) const {
    return std::visit(
        [&](auto a) -> std::optional<EditorAnnotation> {
            using T = std::decay_t<decltype(a)>;
            // Follows the same branches as color(), so a mark that reports a colour can also be
            // given one. The second branch picks up any case with a color member, including ones
            // added later.
            if constexpr (std::is_same_v<T, Translation>) {
                a.textColor = color;
                return EditorAnnotation(std::move(a));
            } else if constexpr (requires { a.color; }) {
                a.color = color;
                return EditorAnnotation(std::move(a));
            } else {
                return std::nullopt;
            }
        },
        value_);
}

bool EditorAnnotation::contains(Point p) const {
    // Rectangle and ellipse accept the whole grown box, interior included, and for an ellipse also
    // the corners outside its curve. Cases without an arm of their own use bounds() plus 8 pixels,
    // which for text takes in the pointer tip.
    return std::visit(
        Overloaded{
            [&](const Rectangle& a) { return outset(a.rect.standardized(), 2 * a.lineWidth).contains(p); },
            [&](const Ellipse& a) { return outset(a.rect.standardized(), 2 * a.lineWidth).contains(p); },
            [&](const auto& a) -> bool
                requires isSegmentCase<std::decay_t<decltype(a)>>
            { return segmentDistance(p, a.start, a.end) <= strokeTolerance(a.lineWidth); },
            [&](const Freehand& a) {
                // Starts at 1 because each step needs the point before it; a stroke with fewer
                // than two points has no segment and never matches.
                for (size_t i = 1; i < a.points.size(); ++i) {
                    if (segmentDistance(p, a.points[i - 1], a.points[i]) <= strokeTolerance(a.lineWidth)) return true;
                }
                return false;
            },
            [&](const Step& a) { return distance(p, a.center) <= a.diameter / 2 + 8; },
            [&](const Spotlight& a) { return outset(a.rect.standardized(), 8).contains(p); },
            [&](const Magnify& a) {
                // Tests real circles, not their squares, so a point in a corner of the box misses.
                // With diameter 100 and width 3 the margin is 8, and anything within 58 of the
                // anchor is a hit.
                const double s = std::max(1.0, a.sourceDiameter);
                const double d = std::max(1.0, s * std::max(0.01, a.zoom));
                const double margin = std::max(8.0, 2 * a.lineWidth);
                if (distance(p, a.anchor) <= s / 2 + margin) return true;
                if (distance(p, a.center) <= d / 2 + margin) return true;
                const MagnifyGeometry g = magnifyGeometry(a.anchor, a.center, a.sourceDiameter, a.zoom);
                return segmentDistance(p, g.lineStart, g.lineEnd) <= strokeTolerance(a.lineWidth);
            },
            [&](const Ruler& a) {
                const RulerGeometry g = *rulerGeometry();
                // The label box counts as part of the ruler, so a click on the number selects it
                // even when the label was dragged far from the line.
                if (outset(g.labelRect, 8).contains(p)) return true;
                const double tolerance = strokeTolerance(a.lineWidth);
                return segmentDistance(p, g.start, g.end) <= tolerance ||
                       segmentDistance(p, g.firstTickStart, g.firstTickEnd) <= tolerance ||
                       segmentDistance(p, g.secondTickStart, g.secondTickEnd) <= tolerance;
            },
            // text, redact, blur, erase, highlight, translation
            [&](const auto&) -> bool { return outset(bounds(), 8).contains(p); },
        },
        value_);
}

} // namespace zentrope

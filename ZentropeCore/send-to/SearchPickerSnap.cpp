/*
 * Snaps each axis on its own: candidates() lists possible origins with their guide lines, best()
 * picks the nearest within the threshold, and clamp() keeps the panel in the frame. The guide
 * lines are returned whether or not the panel snapped, so a caller can draw them all.
 * restoredOrigin() shares only the clamp, after choosing the frame that a saved position belongs
 * to.
 */
#include "SearchPickerSnap.h"

#include <cmath>

namespace zentrope::SearchPickerSnap {

namespace {

// origin is where the panel's minimum coordinate goes, guide the line it aligns with. A panel 400
// wide in a frame from 0 to 1440 with margin 24 gives the pairs 24/24, 520/720 and 1016/1416.
struct Candidate {
    double origin;
    double guide;
};

// Lines along one axis: near edge, centre, far edge (the edges only where the panel fits
// between the margins).
std::vector<Candidate> candidates(double min, double mid, double max, double length, double extent, double margin) {
    const Candidate centre{std::round(mid - extent / 2), mid};
    if (extent + 2 * margin > length) return {centre};
    return {{std::round(min + margin), min + margin}, centre, {std::round(max - margin - extent), max - margin}};
}

std::optional<Candidate> best(double proposed, const std::vector<Candidate>& options, double threshold) {
    std::optional<Candidate> chosen;
    for (const Candidate& option : options) {
        const double distance = std::abs(option.origin - proposed);
        // A distance equal to the threshold still snaps; the strict comparison keeps the earlier
        // candidate on a tie.
        if (distance <= threshold && (!chosen || distance < std::abs(chosen->origin - proposed))) chosen = option;
    }
    return chosen;
}

// For a panel longer than the frame, max - extent falls below min; the inner max then pins the
// panel to min.
double clamp(double value, double min, double max, double extent) { return std::min(std::max(value, min), std::max(min, max - extent)); }

} // namespace

Result snap(Point origin, Size size, const Rect& frame, double threshold, double margin) {
    const auto xs = candidates(frame.minX(), frame.midX(), frame.maxX(), frame.width(), size.width, margin);
    const auto ys = candidates(frame.minY(), frame.midY(), frame.maxY(), frame.height(), size.height, margin);
    const auto bestX = best(origin.x, xs, threshold);
    const auto bestY = best(origin.y, ys, threshold);
    Result result;
    result.origin = {clamp(bestX ? bestX->origin : origin.x, frame.minX(), frame.maxX(), size.width),
                     clamp(bestY ? bestY->origin : origin.y, frame.minY(), frame.maxY(), size.height)};
    // The clamp can undo a snap: a panel 1200 wide in a frame from 0 to 1000 centres at -100 but
    // is held at 0, so no guide is reported.
    if (bestX && std::abs(result.origin.x - bestX->origin) < 0.5) result.snappedX = bestX->guide;
    if (bestY && std::abs(result.origin.y - bestY->origin) < 0.5) result.snappedY = bestY->guide;
    for (const Candidate& c : xs) result.verticalGuides.push_back(c.guide);
    for (const Candidate& c : ys) result.horizontalGuides.push_back(c.guide);
    return result;
}

std::optional<Point> restoredOrigin(Size size, Point savedTopLeft, const std::vector<Rect>& visibleFrames,
                                    const std::optional<Rect>& fallbackFrame) {
    // The probe lies one point under the top edge, so a panel flush with the top of a screen is
    // looked up inside that screen.
    const Point topMiddle{savedTopLeft.x + size.width / 2, savedTopLeft.y - 1};
    const Rect panel(savedTopLeft.x, savedTopLeft.y - size.height, size.width, size.height);
    std::optional<Rect> chosen;
    for (const Rect& frame : visibleFrames) {
        if (frame.contains(topMiddle)) {
            chosen = frame;
            break;
        }
    }
    if (!chosen) {
        for (const Rect& frame : visibleFrames) {
            if (frame.intersects(panel)) {
                chosen = frame;
                break;
            }
        }
    }
    if (!chosen) chosen = fallbackFrame;
    if (!chosen && !visibleFrames.empty()) chosen = visibleFrames.front();
    if (!chosen) return std::nullopt;
    return Point{clamp(panel.minX(), chosen->minX(), chosen->maxX(), size.width),
                 clamp(panel.minY(), chosen->minY(), chosen->maxY(), size.height)};
}

} // namespace zentrope::SearchPickerSnap

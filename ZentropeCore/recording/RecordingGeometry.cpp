/*
 * Turns a chosen rectangle into the region and pixel size of one recording. The rectangle is cut
 * by each display's frame, the largest part wins, and that part is scaled to pixels, shrunk to the
 * limit and made even. With no usable display the result is empty.
 */
#include "RecordingGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// Rounds down to an even number, but not below 2: 1365.3 gives 1364, 0.7 gives 2.
int evenSide(double pixels) {
    const int whole = int(std::floor(pixels));
    return whole < 2 ? 2 : whole - whole % 2;
}

} // namespace

std::optional<RecordingGeometry> RecordingGeometry::make(const Rect& rect,
                                                         const std::vector<AreaSelection::DisplayGeometry>& displays,
                                                         int maximumDimension) {
    const AreaSelection::DisplayGeometry* chosen = nullptr;
    Rect part;
    double largest = 0;
    for (const AreaSelection::DisplayGeometry& display : displays) {
        const Rect intersection = rect.intersected(display.frame);
        if (intersection.isNull() || intersection.width() <= 0 || intersection.height() <= 0) continue;
        const double area = intersection.width() * intersection.height();
        // Only a strictly larger part replaces the choice, so equal parts keep the earlier
        // display.
        if (chosen && area <= largest) continue;
        chosen = &display;
        part = intersection;
        largest = area;
    }
    if (!chosen || !(chosen->scale > 0)) return std::nullopt;

    const double width = part.width() * chosen->scale;
    const double height = part.height() * chosen->scale;
    // One factor for both sides keeps the shape, and its cap of 1 prevents enlarging: 6000 × 2000
    // under a limit of 4096 gets about 0.683.
    const double factor = std::min(1.0, double(maximumDimension) / std::max(width, height));

    RecordingGeometry geometry;
    geometry.displayID = chosen->displayID;
    geometry.pixelWidth = evenSide(width * factor);
    geometry.pixelHeight = evenSide(height * factor);
    // Global y grows upwards here, so the top offset is measured down from the frame's maxY: a
    // part ending at 750 on a 900-point display starts at 150.
    geometry.sourceRect = Rect(part.minX() - chosen->frame.minX(), chosen->frame.maxY() - part.maxY(), part.width(),
                               part.height());
    geometry.screenRect = part;
    return geometry;
}

} // namespace zentrope

#pragma once

#include <algorithm>

namespace zentrope {

// A magnifier's source circle and enlargement. The initialiser clamps into the ranges; assigning
// a member afterwards does not, so callers that need the ranges go through the initialiser.
struct EditorMagnifyConfiguration {
    static constexpr double minimumSourceDiameter = 40;
    static constexpr double maximumSourceDiameter = 240;
    static constexpr double defaultSourceDiameter = 80;
    static constexpr double minimumZoom = 1.25;
    static constexpr double maximumZoom = 8;
    static constexpr double defaultZoom = 2;

    double sourceDiameter = defaultSourceDiameter;
    double zoom = defaultZoom;

    constexpr EditorMagnifyConfiguration() = default;
    constexpr EditorMagnifyConfiguration(double sourceDiameter, double zoom)
        : sourceDiameter(std::clamp(sourceDiameter, minimumSourceDiameter, maximumSourceDiameter)),
          zoom(std::clamp(zoom, minimumZoom, maximumZoom)) {}

    static constexpr EditorMagnifyConfiguration defaultConfiguration() { return {}; }

    constexpr double destinationDiameter() const { return sourceDiameter * zoom; }

    friend bool operator==(const EditorMagnifyConfiguration&, const EditorMagnifyConfiguration&) = default;
};

} // namespace zentrope

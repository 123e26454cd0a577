#pragma once

#include "Geometry.h"

#include <QRect>

#include <array>
#include <memory>

class QWidget;

namespace zentrope {

// A thin red ring drawn around the recorded region, wholly outside it, so that it never shows
// in a frame: four windows, one along each edge, each as large as its piece of the ring. One
// window shaped to a ring would do without a compositing manager, but a manager that draws
// shadows shadows a window's whole rectangle, shape or not, and so darkens the recorded area;
// the edges are also translucent windows, which such managers leave without a shadow that could
// reach into the area. They let every click through, stay above other windows and, unmanaged,
// show on every desktop.
class RecordingOutlineWindow final {
public:
    static constexpr double thickness = 2; // points

    // `recordedRect` in global points.
    explicit RecordingOutlineWindow(const Rect& recordedRect);
    ~RecordingOutlineWindow();
    RecordingOutlineWindow(const RecordingOutlineWindow&) = delete;
    RecordingOutlineWindow& operator=(const RecordingOutlineWindow&) = delete;

    void show();
    void raise();
    void hide();
    bool isVisible() const;

    // The edges' frames in Qt coordinates for a recorded rectangle in Qt coordinates, rounded
    // outwards to whole pixels: top and bottom (corners included), left and right.
    static std::array<QRect, 4> edgesFor(const QRectF& recorded);
    const std::array<std::unique_ptr<QWidget>, 4>& edges() const { return edges_; }

private:
    std::array<std::unique_ptr<QWidget>, 4> edges_;
};

} // namespace zentrope

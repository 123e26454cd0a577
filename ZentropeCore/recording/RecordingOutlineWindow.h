#pragma once

#include "Geometry.h"

#include <QWidget>

namespace zentrope {

// A thin red ring drawn around the recorded region, wholly outside it, so that it never shows
// in a frame. The window is shaped to the ring itself, which needs no compositing manager; it
// lets every click through, stays above other windows and, unmanaged, shows on every desktop.
class RecordingOutlineWindow final : public QWidget {
public:
    static constexpr double thickness = 2; // points

    // `recordedRect` in global points.
    explicit RecordingOutlineWindow(const Rect& recordedRect);

    // The window's frame in Qt coordinates for a recorded rectangle in Qt coordinates.
    static QRect frameFor(const QRectF& recorded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace zentrope

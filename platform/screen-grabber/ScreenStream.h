#pragma once

#include "Geometry.h"
#include "Screens.h"

#include <QRect>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>

namespace zentrope::platform {

enum class StreamError {
    connectionFailed,  // the X server cannot be reached or the connection broke
    unsupportedFormat, // the server's pixels are in a layout Zentrope cannot read
    outsideDesktop,    // the region is empty or reaches beyond the desktop
    displayGone,       // the desktop changed so that the region is no longer on it
    noImage,           // the server gave no image
};

// One frame of a stream. The pixels (BGRA in memory, alpha undefined) belong to the stream and
// stay valid until the next call of next().
struct StreamFrame {
    enum class Status {
        complete, // new pixels
        idle,     // nothing in the region changed and the pointer did not move: no pixels
    };
    Status status = Status::complete;
    const std::uint8_t* pixels = nullptr;
    int stride = 0;
    QSize size;
    // When the frame was taken, on the monotonic clock.
    std::chrono::nanoseconds time{};
    // Taken a whole frame interval or more after its slot of the stream's clock was due.
    bool late = false;
};

// A region of the desktop taken again and again at a steady pace, the pointer drawn in. One
// thread calls it; next() blocks until the next tick of the stream's clock.
class ScreenStream {
public:
    static constexpr int framesPerSecond = 30;

    virtual ~ScreenStream() = default;
    // Starts taking the region, in the desktop's device pixels (ScreenInfo::pixelFrame's space).
    virtual std::expected<void, StreamError> open(const QRect& region) = 0;
    // Waits for the next slot of the stream's clock and takes its frame. A slot whose moment
    // passed while the caller was busy is taken at once, late, and the slots after it keep their
    // own moments: no slot is skipped.
    virtual std::expected<StreamFrame, StreamError> next() = 0;

    // The region of device pixels that shows `sourceRect` (points from the display's top left,
    // y down) of the display, rounded outwards and kept inside the display.
    static QRect pixelRegion(const ScreenInfo& display, const Rect& sourceRect);
    // The X server's stream.
    static std::unique_ptr<ScreenStream> make();
};

} // namespace zentrope::platform

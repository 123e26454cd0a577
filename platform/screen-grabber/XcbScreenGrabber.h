#pragma once

#include "ScreenGrabber.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zentrope::platform {

namespace xcb {
class Connection;
}
class OwnWindowHiding;

// Grabs the root window through MIT-SHM into shared-memory segments: a large capture keeps the
// segment the server wrote it into, made opaque in place, and the segment of a capture that is
// gone serves the next grab, so neither side faults in fresh pages nor copies a whole screen
// once the first grabs are done. A large grab that finds no such segment is read with plain
// GetImage in strips instead, and when its size comes again (the whole desktop, or the size read
// in strips last time) a segment of that size is prepared after it on a queue of its own; so is
// a second one after the next grab of that size, while the image read in strips is still held,
// so that captures each held until the next one is taken find a segment every time. Small
// regions are copied out and leave their segment at once. Servers without MIT-SHM, or that
// cannot attach a segment (a remote display), are read in strips. Grabs run one at a time on a
// private connection.
class XcbScreenGrabber final : public ScreenGrabber {
public:
    // Once Zentrope's windows leave the screen, other clients repaint what was uncovered, and a
    // compositing manager repaints the screen on its next frame. A grab (and a recording's
    // start) goes ahead once all that was uncovered has been drawn and stayed unchanged for the
    // quiet time (ExposureWatch), so its limit is what an application on a busy two-core
    // machine may take to answer, not what most take.
    static constexpr int redrawLimitMilliseconds = 250;
    static constexpr int redrawnQuietMilliseconds = 8;

    // A window redirected for its grab is read again every 40 ms until it stops changing, at
    // most 12 times.
    static constexpr int windowSettleMilliseconds = 40;
    static constexpr int windowSettleLooks = 12;

    // How long a grab waits for the windows the last grab hid to be settled where they were:
    // the settling's own limit (the window manager's 2 s) and a second more.
    static constexpr std::chrono::milliseconds restoredLimit{3000};

    explicit XcbScreenGrabber(bool usesSharedMemory = true);
    ~XcbScreenGrabber() override;

    std::expected<std::vector<QImage>, GrabError> grab(const std::vector<QRect>& regions) override;
    // Through the Composite extension: the window's frame is redirected off the screen for the
    // grab where no compositing manager does that already, as screen recorders do.
    std::expected<QImage, GrabError> grabWindow(std::uint32_t window, const QRect& frame) override;
    bool translucentWindowsShow() override;
    void awaitOwnWindows() override;
    // Watches the region from before the windows close (ExposureWatch), on a connection and a
    // queue of its own, for at most redrawLimitMilliseconds.
    void closeWindows(const QRegion& region, std::function<void()> close, std::function<void()> then) override;

    // The bytes of the segments kept for later grabs, which the server keeps attached.
    std::size_t spareBytes() const;

    // How the server lays out the pixels of a 32-bit image: 8 bits a channel (depth 24 or 32),
    // or 10 bits a channel (depth 30), which captures bring down to 8.
    enum class PixelLayout { rgb888, rgb101010 };
    // Turns `count` server pixels into opaque RGB32 pixels.
    static void convertPixels(const quint32* from, quint32* to, std::size_t count, PixelLayout layout);

private:
    class SharedSegment;
    class SegmentSpares;
    // Connects when there is no usable connection: connectionFailed or timedOut when that fails.
    std::optional<GrabError> connect();
    void disconnect();
    // Waits for the window manager's part of putting the windows back on a queue of its own.
    void settleInBackground(std::unique_ptr<OwnWindowHiding> hiding);
    // Within restoredLimit; past it, this grabber leaves the old connection to the settling.
    void waitUntilRestored();
    std::expected<QImage, GrabError> grabComposited(std::uint32_t window);
    std::expected<QImage, GrabError> grabDrawable(std::uint32_t drawable, const QRect& rect, PixelLayout layout);
    std::expected<QImage, GrabError> grabRegion(const QRect& region);
    std::expected<QImage, GrabError> grabShared(const QRect& region);
    std::expected<QImage, GrabError> grabPlain(const QRect& region);
    std::unique_lock<std::mutex> lockForGrab();
    // Asks for a segment for the next grab of the region's size when the image before this one
    // was read in strips, and so gives back no segment for it.
    void keepSegmentReady(const QRect& region);
    // Prepares segments for the regions this grab asked for, after it, on a queue of its own.
    void prepareSpares();
    bool prepareSpare(const QRect& region);
    void waitUntilPrepared();

    std::mutex mutex_;
    std::shared_ptr<xcb::Connection> connection_;
    // Until the windows the last grab hid are settled where they were again; the connection is
    // that wait's until then.
    std::shared_future<void> restored_;
    std::shared_ptr<SegmentSpares> spares_;
    bool usesSharedMemory_;
    std::optional<PixelLayout> rootLayout_;
    bool hasComposite_ = false;
    // Large regions for whose size a segment is to be prepared after the current grab.
    std::vector<QRect> unprepared_;
    // The size of the last large region read without a segment, until a grab of that size finds one.
    QSize lastReadInStrips_;
    std::atomic<int> grabsWaiting_{0};
    std::mutex preparedMutex_;
    // Until the segments the last grab asked for are prepared, or given up for a waiting grab.
    std::shared_future<void> prepared_;
};

} // namespace zentrope::platform

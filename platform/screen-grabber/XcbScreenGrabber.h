#pragma once

#include "ScreenGrabber.h"

#include <memory>
#include <mutex>

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// Grabs the root window through MIT-SHM into one shared-memory segment that lives as long as
// the grabber's connection, then copies each region once into the image's own memory, making
// it opaque on the way. A fresh segment per grab would spare that copy but costs far more:
// the server and this process would both fault in every page of it first. Servers without
// MIT-SHM, or that cannot attach the segment (a remote display), are read with plain GetImage,
// whose reply the image wraps. Grabs run one at a time on a private connection.
class XcbScreenGrabber final : public ScreenGrabber {
public:
    // How long the screen may take to show what lies under Zentrope's windows once they are
    // unmapped: other clients repaint what was uncovered, and a compositing manager repaints
    // the screen on its next frame. There is no event that says either has happened.
    static constexpr int settleMilliseconds = 60;
    static constexpr int compositedSettleMilliseconds = 120;

    explicit XcbScreenGrabber(bool usesSharedMemory = true);
    ~XcbScreenGrabber() override;

    std::expected<std::vector<QImage>, GrabError> grab(const std::vector<QRect>& regions) override;

private:
    class SharedSegment;
    void disconnect();
    std::expected<QImage, GrabError> grabRegion(const QRect& region);
    std::expected<QImage, GrabError> grabShared(const QRect& region);
    std::expected<QImage, GrabError> grabPlain(const QRect& region);

    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
    std::unique_ptr<SharedSegment> segment_;
    bool usesSharedMemory_;
};

} // namespace zentrope::platform

#pragma once

#include "ScreenGrabber.h"

#include <memory>
#include <mutex>

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// Grabs the root window through MIT-SHM: each region lands in a fresh shared-memory segment
// that the returned image wraps without a copy. Servers without MIT-SHM, or that cannot attach
// the segment (a remote display), are read with plain GetImage instead. Grabs run one at a time
// on a private connection.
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
    std::expected<QImage, GrabError> grabRegion(const QRect& region);
    std::expected<QImage, GrabError> grabShared(const QRect& region);
    std::expected<QImage, GrabError> grabPlain(const QRect& region);

    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
    bool usesSharedMemory_;
};

} // namespace zentrope::platform

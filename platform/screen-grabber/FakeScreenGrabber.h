#pragma once

#include "ScreenGrabber.h"

#include <functional>
#include <mutex>
#include <optional>

namespace zentrope::platform {

// Grabs regions of a desktop image that the test painted. Counts its grabs, can fail on
// demand, and runs `onGrab` (from the grabbing thread) before answering.
class FakeScreenGrabber final : public ScreenGrabber {
public:
    explicit FakeScreenGrabber(QImage desktop) : desktop_(std::move(desktop)) {}

    std::expected<std::vector<QImage>, GrabError> grab(const std::vector<QRect>& regions) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            ++grabs_;
            requested_.insert(requested_.end(), regions.begin(), regions.end());
            hook = onGrab;
        }
        if (hook) hook();
        std::lock_guard lock(mutex_);
        if (failure) return std::unexpected(*failure);
        std::vector<QImage> images;
        for (const QRect& region : regions) {
            if (region.isEmpty() || !desktop_.rect().contains(region)) return std::unexpected(GrabError::outsideDesktop);
            images.push_back(desktop_.copy(region).convertToFormat(QImage::Format_RGB32));
        }
        return images;
    }

    // The part of the desktop image where the window's frame lies.
    std::expected<QImage, GrabError> grabWindow(std::uint32_t, const QRect& frame) override {
        auto images = grab({frame & desktop_.rect()});
        if (!images) return std::unexpected(images.error());
        return std::move(images->front());
    }

    bool translucentWindowsShow() override { return showsTranslucency; }

    int grabs() const {
        std::lock_guard lock(mutex_);
        return grabs_;
    }
    std::vector<QRect> requestedRegions() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

    // Set before grabbing starts.
    std::optional<GrabError> failure;
    std::function<void()> onGrab;
    bool showsTranslucency = true;

private:
    mutable std::mutex mutex_;
    QImage desktop_;
    int grabs_ = 0;
    std::vector<QRect> requested_;
};

} // namespace zentrope::platform

#pragma once

#include <QColor>
#include <QRect>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// For tests: another client's window that draws itself only `delay` after it was exposed. With
// no background, as toolkits make theirs, what was over it shows on the screen until it draws;
// with a background, as xterm has, the server fills the exposed part with it at once.
class LatePainter {
public:
    struct Paint {
        std::chrono::milliseconds delay;
        QColor colour;
        std::optional<QColor> background = std::nullopt;
    };
    LatePainter(const QRect& rect, Paint paint);
    ~LatePainter();
    LatePainter(const LatePainter&) = delete;
    LatePainter& operator=(const LatePainter&) = delete;

    int paints() const { return paints_; }
    // The window's inside in root coordinates.
    QRect inside() const;

private:
    void run();
    void fill(QColor colour);

    std::unique_ptr<xcb::Connection> connection_;
    Paint paint_;
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> paints_{0};
    std::thread thread_;
};

} // namespace zentrope::platform

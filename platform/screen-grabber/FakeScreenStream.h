#pragma once

#include "ScreenStream.h"

#include <QImage>

#include <functional>
#include <optional>
#include <thread>

namespace zentrope::platform {

// Frames the test paints, stamped on the monotonic clock as the X server's stream does. It can go idle
// after some frames or at the slots the test names, mark slots late, or fail after some frames as a
// display that goes away would.
class FakeScreenStream final : public ScreenStream {
public:
    // Paints frame number n.
    std::function<QImage(int)> paint = [](int) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    };
    std::optional<int> failAfter;
    std::optional<int> idleAfter;
    // Slots (counted from 0) in which nothing changed, and slots taken late.
    std::function<bool(int)> idleAt = [](int) { return false; };
    std::function<bool(int)> lateAt = [](int) { return false; };
    std::optional<StreamError> openFailure;
    // Real time between frames, so that stopping can catch the stream mid-way.
    std::chrono::milliseconds pause{5};

    std::expected<void, StreamError> open(const QRect&) override {
        if (openFailure) return std::unexpected(*openFailure);
        return {};
    }

    std::expected<StreamFrame, StreamError> next() override {
        std::this_thread::sleep_for(pause);
        const int n = count_++;
        if (failAfter && n >= *failAfter) return std::unexpected(StreamError::displayGone);
        StreamFrame frame;
        frame.time = std::chrono::steady_clock::now().time_since_epoch();
        frame.late = lateAt(n);
        if ((idleAfter && n >= *idleAfter) || idleAt(n)) {
            frame.status = StreamFrame::Status::idle;
            return frame;
        }
        image_ = paint(n).convertToFormat(QImage::Format_RGB32);
        frame.pixels = image_.constBits();
        frame.stride = int(image_.bytesPerLine());
        frame.size = image_.size();
        return frame;
    }

private:
    int count_ = 0;
    QImage image_;
};

} // namespace zentrope::platform

#pragma once

#include "VideoWriter.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

struct AVFrame;

namespace zentrope::platform {

class SerialQueue;

// libx264 (High profile, preset veryfast, constant quality, no B-frames and no look-ahead)
// into a fragmented MP4 file. Frames carry their grab times in microseconds, so the video keeps
// the screen's real pace even when frames were taken late. Packets are held back by one so that
// each gets its true duration, and the last one lasts until the end time given to finish().
// x264 gives each frame's packet back as soon as it has the frame, so what was appended reaches
// the disk within about a second, which is what a recording whose process dies keeps.
class H264Mp4Writer final : public VideoWriter {
public:
    H264Mp4Writer();
    ~H264Mp4Writer() override;

    std::expected<void, VideoError> open(const QString& path, QSize size) override;
    std::expected<Appended, VideoError> append(const uchar* bgra, int stride, QSize sourceSize,
                                               std::chrono::nanoseconds time) override;
    std::expected<Appended, VideoError> repeatLast(std::chrono::nanoseconds time, bool writeOut) override;
    std::expected<void, VideoError> finish(std::chrono::nanoseconds endTime) override;
    void cancel() override;

private:
    struct Encoder;
    std::optional<VideoError> failure() const;
    void fail(VideoError error);
    // Waits until the encoding queue has room for one more frame.
    void waitForRoom();
    // Hands a converted frame to the encoding queue; a repeat only borrows the pictures of the
    // frame it repeats, and with `writeOut` the file's fragment is written out after it.
    void enqueue(AVFrame* frame, bool repeated, bool writeOut);

    std::unique_ptr<Encoder> encoder_;
    // Encoding runs here, so that grabbing never waits for x264.
    std::unique_ptr<SerialQueue> queue_;
    std::mutex queuedMutex_;
    std::condition_variable roomInQueue_;
    int queued_ = 0;
    mutable std::mutex failureMutex_;
    std::optional<VideoError> failure_;
};

} // namespace zentrope::platform

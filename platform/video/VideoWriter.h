#pragma once

#include "VideoError.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>

namespace zentrope::platform {

// One H.264 video written live into an MP4 file: BGRA frames go in as the screen gives them,
// each with the time it was taken. Frames are converted on the caller's thread and encoded on
// a queue of the writer's own, which holds at most `maximumQueuedFrames`; a frame that finds
// the queue full waits for room, so that every frame given is in the file: one late is
// written late, never dropped.
// The quality is constant and the bit rate follows what changes on the screen: a still screen
// costs almost nothing, a busy one what it needs. One thread at a time calls the writer.
class VideoWriter {
public:
    static constexpr int framesPerSecond = 30;
    static constexpr int keyFrameInterval = 60; // frames: a key frame at least every 2 s
    static constexpr int maximumQueuedFrames = 6;
    // x264's constant rate factor: its own default, which FFmpeg uses too.
    static constexpr int constantRateFactor = 23;

    // Dropped only when the frame's time is not later than the last frame's.
    enum class Appended { appended, dropped };

    virtual ~VideoWriter() = default;
    // Creates the file and the encoder for frames of that size (even width and height).
    virtual std::expected<void, VideoError> open(const QString& path, QSize size) = 0;
    // Scales the source pixels (BGRA, `stride` bytes a row) to the video's size. `time` counts
    // from any origin but must grow; the first frame appended is the video's start.
    virtual std::expected<Appended, VideoError> append(const uchar* bgra, int stride, QSize sourceSize,
                                                       std::chrono::nanoseconds time) = 0;
    // The last frame appended, shown again from `time` on, for a moment at which nothing on the
    // screen changed. With `writeOut` the frames so far are written out to the disk after it:
    // a still screen gives no new frames, and without a later frame the file cannot say how
    // long the last one lasted, so nothing of it would reach the disk. Dropped like a frame when
    // the time is not later than the last frame's; nothing when no frame was appended yet.
    virtual std::expected<Appended, VideoError> repeatLast(std::chrono::nanoseconds time, bool writeOut) = 0;
    // Encodes what is queued and closes the file; the last frame lasts until `endTime`.
    virtual std::expected<void, VideoError> finish(std::chrono::nanoseconds endTime) = 0;
    // Stops without finishing; the file is left as it is for the caller to remove.
    virtual void cancel() = 0;

    // libx264 into libavformat's MP4 muxer.
    static std::unique_ptr<VideoWriter> make();
};

} // namespace zentrope::platform

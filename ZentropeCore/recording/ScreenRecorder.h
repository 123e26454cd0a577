#pragma once

#include "CaptureError.h"
#include "RecordingGeometry.h"
#include "ScreenRecordingError.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zentrope::platform {
class ScreenStream;
class SerialQueue;
class VideoWriter;
struct ScreenInfo;
struct StreamFrame;
struct VideoError;
enum class StreamError;
} // namespace zentrope::platform

namespace zentrope {

// Records one region of one display to an H.264 MP4 at 30 frames a second: the screen stream
// gives frames on the queue "com.zentrope.recording-output", which hands each to the video
// writer as it comes and finishes the file there too. The queue is one thread for the life of
// the process, so that a recorder can end wherever its last owner lets go of it. When the
// stream or the writer fails part-way the recorder stops by itself, keeps what it can and says
// so through onFailure.
//
// No frame is dropped: one the stream took late is written late, with the time it was taken,
// and counted, so that the review window can say when the recording could not keep up. While
// the picture moves, every slot of the stream's clock is a frame of the video, a slot in which
// nothing changed showing the frame before again; once the picture has stood still for
// `stillRepeatInterval`, only that frame is written again, once an interval.
class ScreenRecorder : public std::enable_shared_from_this<ScreenRecorder> {
public:
    static constexpr int framesPerSecond = 30;
    // How long the screen stays still before the video stops taking every slot, and how often
    // its last frame is written again from then on.
    static constexpr std::chrono::seconds stillRepeatInterval{1};

    // One finished recording.
    struct Output {
        QString url; // the MP4 file's path
        int pixelWidth = 0;
        int pixelHeight = 0;
        double duration = 0; // seconds, from the first frame to the end of the session
        int frameCount = 0;  // frames in the file
        // Frames of the file taken a whole frame interval or more after their moment: the
        // recording could not keep up with the screen there.
        int lateFrameCount = 0;
        friend bool operator==(const Output&, const Output&) = default;
    };

    // What the recorder works with; the desktop's by default.
    struct Environment {
        std::function<std::unique_ptr<platform::ScreenStream>()> makeStream;
        std::function<std::unique_ptr<platform::VideoWriter>()> makeWriter;
        // The display with that number, as it is now (main thread).
        std::function<std::optional<platform::ScreenInfo>(std::uint32_t)> display;
        std::function<bool()> screenCaptureGranted;
        static Environment desktop();
    };

    using StartResult = std::expected<std::shared_ptr<ScreenRecorder>, CaptureError>;
    using StopResult = std::expected<Output, ScreenRecordingError>;

    // Starts the stream and the writer for the geometry, writing to `url`; the completion gets
    // a recorder that is recording, or the error (and no file is left behind). Main thread;
    // the completion comes on the main queue.
    static void start(const RecordingGeometry& geometry, const QString& url, Environment environment,
                      std::function<void(StartResult)> completion);

    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Ends the stream and finishes the file; the completion comes on the main queue.
    void stop(std::function<void(StopResult)> completion);
    // Blocks until the work on the recorder's queue is done; after stop() that includes the
    // finished file. For the end of the process, when the main queue no longer turns.
    void waitUntilFinished();

    // Called on the main queue when the recording ended by itself, with what could be kept.
    std::function<void(std::optional<Output>, CaptureError)> onFailure;

    const RecordingGeometry& geometry() const { return geometry_; }
    const QString& url() const { return url_; }
    // Frames with new pixels appended so far (read on any thread).
    int frameCount() const { return frameCount_.load(); }
    // Frames in the file so far: those appended and the slots that showed one of them again.
    int writtenFrameCount() const { return writtenFrameCount_.load(); }
    // Frames written that were taken late (see Output::lateFrameCount).
    int lateFrameCount() const { return lateFrameCount_.load(); }

    // The capture error that tells the person about a stream failure.
    static CaptureError error(platform::StreamError error);
    static ScreenRecordingError error(const platform::VideoError& error);

private:
    ScreenRecorder(const RecordingGeometry& geometry, QString url);
    void run();
    // Takes one frame; false when the recording has ended by itself.
    bool take(const platform::StreamFrame& frame);
    // A slot in which nothing changed: the last frame again while the picture moves, and once
    // each interval while it stands still.
    bool repeatLast(const platform::StreamFrame& frame);
    // Ends the recording for the writer's failure; false.
    bool failWriting(const platform::VideoError& failure);
    void fail(CaptureError error);
    StopResult finish();
    bool takeStream();

    RecordingGeometry geometry_;
    QString url_;
    platform::SerialQueue& queue_;
    std::unique_ptr<platform::ScreenStream> stream_;
    std::unique_ptr<platform::VideoWriter> writer_;
    // Whoever ends the stream first (stop or a failure) takes it by clearing this.
    std::atomic<bool> streaming_ = false;
    // Touched on the queue only.
    bool sessionStarted_ = false;
    std::chrono::nanoseconds firstPresentationTime_{};
    std::optional<std::chrono::nanoseconds> lastPresentationTime_;
    std::chrono::nanoseconds lastChangeTime_{};   // of the last frame with new pixels
    std::chrono::nanoseconds lastWrittenOutTime_{}; // of the last repeat written out to the disk
    std::optional<ScreenRecordingError> writerError_;
    bool finished_ = false;
    std::atomic<int> frameCount_ = 0;
    std::atomic<int> writtenFrameCount_ = 0;
    std::atomic<int> lateFrameCount_ = 0;
};

} // namespace zentrope

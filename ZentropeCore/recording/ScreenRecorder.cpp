#include "ScreenRecorder.h"

#include "Dispatch.h"
#include "Permissions.h"
#include "ScreenGrabber.h"
#include "ScreenStream.h"
#include "Screens.h"
#include "StillImageCapture.h"
#include "VideoWriter.h"
#include "ZentropeLocalisation.h"

#include <QFile>

#include <algorithm>

namespace zentrope {

namespace {

// The stream stamps frames on the same monotonic clock.
std::chrono::nanoseconds monotonicNow() { return std::chrono::steady_clock::now().time_since_epoch(); }

platform::SerialQueue& recordingQueue() {
    // Never destroyed: its thread ends with the process.
    static auto* queue = new platform::SerialQueue(QStringLiteral("com.zentrope.recording-output"));
    return *queue;
}

} // namespace

ScreenRecorder::Environment ScreenRecorder::Environment::desktop() {
    Environment environment;
    environment.makeStream = [] { return platform::ScreenStream::make(); };
    environment.makeWriter = [] { return platform::VideoWriter::make(); };
    environment.display = [](std::uint32_t id) -> std::optional<platform::ScreenInfo> {
        for (const platform::ScreenInfo& screen : platform::Screens::current().screens())
            if (screen.displayID == id) return screen;
        return std::nullopt;
    };
    environment.screenCaptureGranted = [] { return platform::Permissions::current().screenCaptureGranted(); };
    return environment;
}

CaptureError ScreenRecorder::error(platform::StreamError error) {
    switch (error) {
    case platform::StreamError::connectionFailed: return StillImageCapture::error(platform::GrabError::connectionFailed);
    case platform::StreamError::unsupportedFormat: return StillImageCapture::error(platform::GrabError::unsupportedFormat);
    case platform::StreamError::noImage: return StillImageCapture::error(platform::GrabError::noImage);
    case platform::StreamError::outsideDesktop:
    case platform::StreamError::displayGone: break;
    }
    return CaptureError::noDisplay();
}

ScreenRecordingError ScreenRecorder::error(const platform::VideoError& error) {
    if (error.kind == platform::VideoError::Kind::formatUnavailable) return ScreenRecordingError::formatUnavailable();
    if (error.detail.isEmpty()) return ScreenRecordingError::diskFull();
    return ScreenRecordingError::writerFailed(error.detail);
}

ScreenRecorder::ScreenRecorder(const RecordingGeometry& geometry, QString url)
    : geometry_(geometry), url_(std::move(url)),
      queue_(recordingQueue()) {}

ScreenRecorder::~ScreenRecorder() {
    // The stream's loop holds the recorder, so nothing runs for it on the queue any more; an
    // unfinished file is of no use to anyone.
    streaming_ = false;
    if (!finished_) {
        if (writer_) writer_->cancel();
        QFile::remove(url_);
    }
}

void ScreenRecorder::start(const RecordingGeometry& geometry, const QString& url, Environment environment,
                           std::function<void(StartResult)> completion) {
    const bool granted = !environment.screenCaptureGranted || environment.screenCaptureGranted();
    const std::optional<platform::ScreenInfo> display = environment.display ? environment.display(geometry.displayID)
                                                                            : std::nullopt;
    std::shared_ptr<ScreenRecorder> recorder(new ScreenRecorder(geometry, url));
    auto answer = [completion](StartResult result) {
        platform::mainAsync([completion, result = std::move(result)] { completion(result); });
    };
    auto refuse = [recorder, url, granted, answer](CaptureError error) {
        if (recorder->writer_) recorder->writer_->cancel();
        recorder->finished_ = true;
        QFile::remove(url);
        answer(std::unexpected(granted ? std::move(error) : CaptureError::screenRecordingPermissionMissing()));
    };
    recorder->queue_.async([recorder, geometry, display, environment, url, answer, refuse] {
        recorder->writer_ = environment.makeWriter();
        if (auto opened = recorder->writer_->open(url, QSize(geometry.pixelWidth, geometry.pixelHeight)); !opened) {
            recorder->writer_.reset();
            QFile::remove(url);
            recorder->finished_ = true;
            answer(std::unexpected(CaptureError::unavailable(error(opened.error()).localizedDescription())));
            return;
        }
        if (!display) return refuse(CaptureError::noDisplay());
        recorder->stream_ = environment.makeStream();
        if (auto opened = recorder->stream_->open(platform::ScreenStream::pixelRegion(*display, geometry.sourceRect));
            !opened)
            return refuse(error(opened.error()));
        recorder->streaming_ = true;
        answer(recorder);
        recorder->run();
    });
}

void ScreenRecorder::run() {
    while (streaming_) {
        auto frame = stream_->next();
        if (!frame) {
            fail(error(frame.error()));
            return;
        }
        if (!take(*frame)) return;
    }
}

bool ScreenRecorder::take(const platform::StreamFrame& frame) {
    if (finished_) return true;
    if (frame.status != platform::StreamFrame::Status::complete) return repeatLast(frame);
    if (!sessionStarted_) {
        sessionStarted_ = true;
        firstPresentationTime_ = frame.time;
    } else if (lastPresentationTime_ && frame.time <= *lastPresentationTime_) {
        return true;
    }
    auto appended = writer_->append(frame.pixels, frame.stride, frame.size, frame.time);
    if (!appended) return failWriting(appended.error());
    if (*appended == platform::VideoWriter::Appended::dropped) return true;
    lastPresentationTime_ = lastChangeTime_ = lastWrittenOutTime_ = frame.time;
    ++frameCount_;
    ++writtenFrameCount_;
    if (frame.late) ++lateFrameCount_;
    return true;
}

// A slot of a moving picture is a frame of the video whether or not anything changed in it, so
// that the video keeps the picture's 30 frames a second: a picture drawn just beside the stream's
// clock leaves one slot empty and the next with two changes. A still screen gives no frames, and
// the writer can put a frame into the file only once a later one says how long it lasted: the
// last one is written again and out to the disk each interval, so a recording whose process dies
// keeps what was on the screen up to about an interval before.
bool ScreenRecorder::repeatLast(const platform::StreamFrame& frame) {
    if (!lastPresentationTime_) return true;
    const std::chrono::nanoseconds time = frame.time;
    const bool moving = time - lastChangeTime_ < stillRepeatInterval;
    if (!moving && time - lastWrittenOutTime_ < stillRepeatInterval) return true;
    auto repeated = writer_->repeatLast(time, !moving);
    if (!repeated) return failWriting(repeated.error());
    if (*repeated == platform::VideoWriter::Appended::dropped) return true;
    lastPresentationTime_ = time;
    if (!moving) lastWrittenOutTime_ = time;
    ++writtenFrameCount_;
    if (frame.late) ++lateFrameCount_;
    return true;
}

bool ScreenRecorder::failWriting(const platform::VideoError& failure) {
    writerError_ = error(failure);
    fail(CaptureError::unavailable(writerError_->localizedDescription()));
    return false;
}

bool ScreenRecorder::takeStream() { return streaming_.exchange(false); }

void ScreenRecorder::fail(CaptureError error) {
    if (finished_) return;
    takeStream();
    std::optional<Output> salvaged;
    if (StopResult result = finish()) salvaged = *result;
    std::weak_ptr<ScreenRecorder> weak = weak_from_this();
    platform::mainAsync([weak, salvaged, error] {
        std::shared_ptr<ScreenRecorder> recorder = weak.lock();
        if (recorder && recorder->onFailure) recorder->onFailure(salvaged, error);
    });
}

void ScreenRecorder::stop(std::function<void(StopResult)> completion) {
    takeStream();
    // The stream's loop ends at its next tick; finishing waits behind it on the queue.
    std::shared_ptr<ScreenRecorder> self = shared_from_this();
    queue_.async([self, completion] {
        StopResult result = self->finish();
        platform::mainAsync([self, completion, result] { completion(result); });
    });
}

void ScreenRecorder::waitUntilFinished() {
    if (!queue_.isCurrent() && !streaming_) queue_.sync([] {});
}

ScreenRecorder::StopResult ScreenRecorder::finish() {
    if (finished_) return std::unexpected(ScreenRecordingError::alreadyStopped());
    finished_ = true;
    stream_.reset();
    if (sessionStarted_ && frameCount_ > 0 && !writerError_) {
        // A still screen sends no frames: the video lasts until the moment of stopping.
        const std::chrono::nanoseconds end = std::max(*lastPresentationTime_, monotonicNow());
        Output output{url_, geometry_.pixelWidth, geometry_.pixelHeight,
                      std::chrono::duration<double>(end - firstPresentationTime_).count(), writtenFrameCount_,
                      lateFrameCount_};
        if (auto finished = writer_->finish(end); !finished) {
            QFile::remove(url_);
            return std::unexpected(error(finished.error()));
        }
        return output;
    }
    if (writer_) writer_->cancel();
    QFile::remove(url_);
    if (writerError_) return std::unexpected(*writerError_);
    return std::unexpected(ScreenRecordingError::noFrames());
}

} // namespace zentrope

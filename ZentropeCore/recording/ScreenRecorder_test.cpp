/*
 * Runs the real recorder and the real video writer over a scripted fake stream, then checks the
 * counts it reports against what a probe reads from the finished MP4. The fixture builds the
 * environment and turns the asynchronous start and stop into blocking calls. They wait by letting
 * the event loop run, because both completions arrive on the main queue. The shape function given
 * to the environment decides which slots are idle, late or failing. The file lives in a temporary
 * directory, so a test can also check that nothing was left behind.
 */
#include "ScreenRecorder.h"

#include "FakeScreenStream.h"
#include "QtScreens.h"
#include "TestSupport.h"
#include "VideoTestSupport.h"
#include "VideoWriter.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

class ScreenRecorderTest : public ::testing::Test {
protected:
    // The recorder over a fake stream that the test shapes, and a real writer.
    ScreenRecorder::Environment environment(std::function<void(platform::FakeScreenStream&)> shape = {}) {
        // screenCaptureGranted stays unset, which ScreenRecorder::start takes as granted; the
        // permission test sets it itself.
        ScreenRecorder::Environment environment;
        environment.makeStream = [shape] {
            auto stream = std::make_unique<platform::FakeScreenStream>();
            stream->paint = [](int n) {
                QImage image(64, 48, QImage::Format_RGB32);
                // The hue moves 12 degrees per picture, so neighbours differ; it comes round after
                // 30 pictures (30 * 12 = 360).
                image.fill(QColor::fromHsv((n * 12) % 360, 200, 200));
                return image;
            };
            // Runs after the default painter is set, so a test may replace that too.
            if (shape) shape(*stream);
            return stream;
        };
        environment.makeWriter = [] { return platform::VideoWriter::make(); };
        environment.display = [](std::uint32_t id) -> std::optional<platform::ScreenInfo> {
            // Display 1 is the only one here; any other number makes start answer noDisplay.
            if (id != 1) return std::nullopt;
            return platform::FakeScreens::display(1, Rect(0, 0, 800, 600), 1, 600);
        };
        return environment;
    }

    // Returns null when starting fails, so callers assert on the pointer before they use it.
    std::shared_ptr<ScreenRecorder> start(ScreenRecorder::Environment environment, RecordingGeometry geometry = {}) {
        // A display number of 0 means the caller gave no geometry. The default is a 64 by 48 area
        // of the 800 by 600 display, and 552 is 600 - 48, which puts the second rectangle against
        // the far edge.
        if (geometry.displayID == 0) geometry = {1, Rect(0, 0, 64, 48), Rect(0, 552, 64, 48), 64, 48};
        std::optional<ScreenRecorder::StartResult> result;
        ScreenRecorder::start(geometry, path, std::move(environment), [&result](ScreenRecorder::StartResult r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        if (!result || !*result) return nullptr;
        return **result;
    }

    // A plain reference is enough: stop() keeps its own shared pointer to the recorder until the
    // completion has run.
    ScreenRecorder::StopResult stop(ScreenRecorder& recorder) {
        std::optional<ScreenRecorder::StopResult> result;
        recorder.stop([&result](ScreenRecorder::StopResult r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(ScreenRecordingError::noFrames()));
    }

    // Must be declared before path, whose initialiser uses it: members are initialised in order of
    // declaration.
    QTemporaryDir dir;
    QString path = dir.filePath("recording.mp4");
};

TEST_F(ScreenRecorderTest, recordsFramesToAPlayableFileAndAnswersASecondStopWithAlreadyStopped) {
    std::shared_ptr<ScreenRecorder> recorder = start(environment());
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder->frameCount() >= 10; }));
    const ScreenRecorder::StopResult output = stop(*recorder);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->url, path);
    EXPECT_EQ(output->pixelWidth, 64);
    EXPECT_GT(output->duration, 0.04);
    EXPECT_EQ(platform::testing::probe(path, "codec_name"), "h264");
    EXPECT_EQ(platform::testing::probe(path, "nb_read_frames", true).toInt(), output->frameCount);
    // The fake has no idle slots here, so the frames written and the frames with new pixels are
    // the same number.
    EXPECT_EQ(output->frameCount, recorder->frameCount());
    EXPECT_EQ(output->lateFrameCount, 0);

    // finish() sees that the recording is finished and returns before it reaches any code that
    // removes the file.
    const ScreenRecorder::StopResult again = stop(*recorder);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), ScreenRecordingError::alreadyStopped());
    EXPECT_TRUE(QFile::exists(path));
}

// Every slot of a moving picture is a frame of the video, those in which nothing changed
// included, and a frame taken late is written, and counted, not dropped.
TEST_F(ScreenRecorderTest, everySlotOfAMovingPictureIsAFrameAndLateOnesAreCounted) {
    // Slots 2, 5, 8 and so on are idle, and 0, 5, 10 and so on are late. Of the first 15 slots, 10
    // bring new pixels and 3 are late. Slot 5 is both, so a repeated frame must count as late too.
    // Slot 0 has to bring a picture, since nothing is written before there is one to repeat.
    const auto idle = [](int n) { return n % 3 == 2; };
    const auto late = [](int n) { return n % 5 == 0; };
    std::shared_ptr<ScreenRecorder> recorder = start(environment([&](platform::FakeScreenStream& stream) {
        stream.idleAt = idle;
        stream.lateAt = late;
        stream.pause = 1ms;
    }));
    ASSERT_TRUE(recorder);
    // With two changed slots in every three, the 60th changed one is slot 88, so at least 89 slots
    // have passed by then.
    ASSERT_TRUE(waitUntil([&] { return recorder->frameCount() >= 60; }));
    const ScreenRecorder::StopResult output = stop(*recorder);
    ASSERT_TRUE(output);
    EXPECT_EQ(platform::testing::probe(path, "nb_read_frames", true).toInt(), output->frameCount);
    int changed = 0, taken = 0;
    // Frame n of the file can stand for slot n only because no slot is left out; a single missing
    // one would shift both counts.
    for (int n = 0; n < output->frameCount; ++n) {
        changed += !idle(n);
        taken += late(n);
    }
    EXPECT_EQ(changed, recorder->frameCount());
    EXPECT_EQ(output->lateFrameCount, taken);
}

// Once the screen has stood still for the interval, its slots are no longer frames: only the
// last frame is written again, once an interval.
TEST_F(ScreenRecorderTest, aScreenStillForTheIntervalIsWrittenOnceAnInterval) {
    std::shared_ptr<ScreenRecorder> recorder = start(environment([](platform::FakeScreenStream& stream) {
        stream.idleAfter = 1;
    }));
    ASSERT_TRUE(recorder);
    // Goes past the first second, in which idle slots are still written one by one. The repeat due
    // at about 1 s is then done and the next is due at about 2 s.
    zentrope::testing::spinEventLoop(ScreenRecorder::stillRepeatInterval + 500ms);
    const int written = recorder->writtenFrameCount();
    EXPECT_GT(written, 2);
    zentrope::testing::spinEventLoop(600ms);
    // The 600 ms run from about 1.5 s to 2.1 s and so hold one repeat at most; writing every slot
    // at 30 a second would add about 18.
    EXPECT_LE(recorder->writtenFrameCount() - written, 1);
    ASSERT_TRUE(stop(*recorder));
}

TEST_F(ScreenRecorderTest, aStillScreenLastsUntilTheStop) {
    std::shared_ptr<ScreenRecorder> recorder = start(environment([](platform::FakeScreenStream& stream) {
        stream.idleAfter = 2;
    }));
    ASSERT_TRUE(recorder);
    // The picture stops changing after two frames, so most of this time counts only because
    // finish() ends the video at the moment of stopping, not at the last change.
    zentrope::testing::spinEventLoop(400ms);
    const ScreenRecorder::StopResult output = stop(*recorder);
    ASSERT_TRUE(output);
    // Repeats raise writtenFrameCount alone, so this stays at the two painted frames.
    EXPECT_EQ(recorder->frameCount(), 2);
    EXPECT_GT(output->duration, 0.3);
    EXPECT_NEAR(platform::testing::probeDuration(path), output->duration, 0.05);
    EXPECT_EQ(platform::testing::probe(path, "nb_read_frames", true).toInt(), output->frameCount);
}

// While the screen stays still the file still grows by a frame a second, so a process killed
// then leaves the frames it had in a file that plays.
TEST_F(ScreenRecorderTest, aStillScreenReachesTheDiskWhileItRecords) {
    std::shared_ptr<ScreenRecorder> recorder = start(environment([](platform::FakeScreenStream& stream) {
        stream.idleAfter = 1;
    }));
    ASSERT_TRUE(recorder);
    const QString copy = dir.filePath("copy.mp4");
    // Copies the file while the writer still has it open, as a killed process would leave it. The
    // old copy goes first because QFile::copy does not overwrite. The second frame may need the
    // first written-out repeat, about a second in, hence the longer limit.
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile::remove(copy);
            return QFile::copy(path, copy) && platform::testing::probe(copy, "nb_read_frames", true).toInt() >= 2;
        },
        10s));
    // Only one frame had new pixels, so the second one found in the copy was a repeat.
    EXPECT_EQ(recorder->frameCount(), 1);
    ASSERT_TRUE(stop(*recorder));
}

TEST_F(ScreenRecorderTest, stoppingBeforeTheFirstFrameIsNoFramesAndLeavesNoFile) {
    // Every slot is idle from the start. repeatLast has no earlier frame to show and returns
    // without starting the session, so finish() cancels the writer and removes the file.
    std::shared_ptr<ScreenRecorder> recorder = start(environment([](platform::FakeScreenStream& stream) {
        stream.idleAfter = 0;
    }));
    ASSERT_TRUE(recorder);
    zentrope::testing::spinEventLoop(50ms);
    const ScreenRecorder::StopResult output = stop(*recorder);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), ScreenRecordingError::noFrames());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ScreenRecorderTest, aStreamThatFailsPartWayHandsOverAPlayableSalvagedFile) {
    std::shared_ptr<ScreenRecorder> recorder = start(environment([](platform::FakeScreenStream& stream) {
        stream.failAfter = 12;
    }));
    ASSERT_TRUE(recorder);
    std::optional<std::pair<std::optional<ScreenRecorder::Output>, CaptureError>> failure;
    recorder->onFailure = [&failure](std::optional<ScreenRecorder::Output> salvaged, CaptureError error) {
        failure.emplace(salvaged, error);
    };
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
    // ScreenRecorder::error gives noDisplay for a display that has gone or an area outside the
    // desktop.
    EXPECT_EQ(failure->second, CaptureError::noDisplay());
    ASSERT_TRUE(failure->first);
    // All 12 frames taken before the failure must be readable, so the salvage has to finish the
    // file properly.
    EXPECT_EQ(platform::testing::probe(failure->first->url, "nb_read_frames", true), "12");

    // The failure path has already finished the recording. The controller relies on this answer to
    // avoid reporting the same end twice.
    const ScreenRecorder::StopResult stopped = stop(*recorder);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), ScreenRecordingError::alreadyStopped());
}

TEST_F(ScreenRecorderTest, startFailuresLeaveNoFile) {
    // Display 7 is unknown to the environment. The writer is opened before the display is checked,
    // so a refusal at that point has a file to clean up.
    RecordingGeometry elsewhere{7, Rect(0, 0, 64, 48), Rect(0, 0, 64, 48), 64, 48};
    std::optional<ScreenRecorder::StartResult> result;
    ScreenRecorder::start(elsewhere, path, environment(), [&result](ScreenRecorder::StartResult r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), CaptureError::noDisplay());
    EXPECT_FALSE(QFile::exists(path));

    // On its own displayGone would be reported as noDisplay; without the permission, every refusal
    // after the writer has opened is reported as the missing permission instead.
    auto refused = environment([](platform::FakeScreenStream& stream) { stream.openFailure = platform::StreamError::displayGone; });
    refused.screenCaptureGranted = [] { return false; };
    // Cleared so that the next wait cannot be satisfied by the first start's answer.
    result.reset();
    ScreenRecorder::start({1, Rect(0, 0, 64, 48), Rect(0, 552, 64, 48), 64, 48}, path, refused,
                          [&result](ScreenRecorder::StartResult r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), CaptureError::screenRecordingPermissionMissing());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace zentrope

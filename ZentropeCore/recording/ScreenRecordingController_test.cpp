/*
 * Runs the recording controller inside the test shell, from the toggle to the review window, the
 * alert or the quit. A fake stream supplies the frames, while the writer comes from
 * VideoWriter::make() and leaves a file that the quit test looks for on disk. The fixture wires
 * the controller in and beginRecording() brings it to a running session, which a toggle, a stream
 * failure or a quit then ends. Files finish after the stopping call returns, so results are
 * awaited with waitUntil().
 */
#include "ScreenRecordingController.h"

#include "FakeScreenStream.h"
#include "RecordingOutlineWindow.h"
#include "RecordingWindowController.h"
#include "VideoWriter.h"
#include "ZentropeApplicationTesting.h"
#include "ZentropeConfiguration.h"

#include <QAction>
#include <QFile>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace zentrope::testing {
namespace {

using namespace std::chrono_literals;

class ScreenRecordingControllerTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        ScreenRecordingController::Dependencies dependencies = ScreenRecordingController::Dependencies::desktop();
        // Runs when a recording starts, not here, so a test can set failAfter or idleAfter after
        // SetUp() and before beginRecording().
        dependencies.recorder.makeStream = [this] {
            auto stream = std::make_unique<platform::FakeScreenStream>();
            if (failAfter) stream->failAfter = *failAfter;
            if (idleAfter) stream->idleAfter = *idleAfter;
            return stream;
        };
        dependencies.recorder.makeWriter = [] { return platform::VideoWriter::make(); };
        dependencies.makeReviewWindow = [this](const ScreenRecorder::Output& output) {
            outputs.push_back(output);
            auto window = std::make_shared<RecordingWindowController>(output);
            window->showToast = [this](const QString& text, double duration) { toasts.emplace_back(text, duration); };
            return window;
        };
        recording = std::make_shared<ScreenRecordingController>(dependencies);
        services.recording = recording;
        launched();
        recording->start(app());
    }

    // Toggles, lists no windows and drags an area of the display.
    void beginRecording() {
        recording->toggle();
        ASSERT_EQ(capture->windowListings.size(), 1u);
        // The callbacks leave the list before the first is called, so the size check above finds
        // exactly one again on a second recording. A failed listing still leads to the area
        // choice.
        std::exchange(capture->windowListings, {}).front()(std::unexpected(CaptureError::noWindow()));
        settle();
        ASSERT_TRUE(selection->area);
        selection->chooseArea(Rect(100, 100, 64, 48));
        ASSERT_TRUE(waitUntil([this] { return recording->isRecording(); }));
    }

    std::optional<int> failAfter;
    std::optional<int> idleAfter;
    std::vector<ScreenRecorder::Output> outputs;
    std::shared_ptr<ScreenRecordingController> recording;
};

TEST_F(ScreenRecordingControllerTest, toggleRecordsAnAreaShowsTheIndicatorAndOpensTheReviewWindow) {
    beginRecording();
    EXPECT_FALSE(app().captureActionsEnabled());
    EXPECT_EQ(app().recordingMenuItem()->text(), "Stop Recording");
    EXPECT_TRUE(app().recordingMenuItem()->isEnabled());
    const RecordingIndicator& indicator = *recording->session()->indicator;
    EXPECT_EQ(indicator.title(), " 0:00");
    EXPECT_TRUE(app().statusItem()->toolTip().startsWith("Stop Recording"));
    EXPECT_TRUE(indicator.outline().isVisible());
    // The hot key goes to the shell's gate, which the recording holds closed; the toggle
    // still stops.
    app().captureArea();
    EXPECT_EQ(selection->begins, 1);

    // A stop before the first frame would give the alert instead of a video.
    ASSERT_TRUE(waitUntil([this] { return recording->session()->recorder->frameCount() > 5; }));
    recording->toggle();
    // The session goes within the toggle itself, while the file is still finishing. Until the
    // review window exists the menu item reads as idle but stays disabled, so no second recording
    // can start from it.
    EXPECT_FALSE(recording->isRecording());
    EXPECT_EQ(app().statusItem()->toolTip(), ZentropeConfiguration::statusName());
    EXPECT_EQ(app().recordingMenuItem()->text(), "Record Screen");
    EXPECT_FALSE(app().recordingMenuItem()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return recording->reviewWindow() != nullptr; }));
    EXPECT_TRUE(app().captureActionsEnabled());
    EXPECT_TRUE(recording->isReviewWindowVisible());
    EXPECT_EQ(analytics->counts["screen_recording"], 1);
    // The area is 64 points wide, at two pixels per point.
    EXPECT_EQ(outputs.front().pixelWidth, 128);

    // A second recording replaces the review window; closing the old one changes nothing.
    std::shared_ptr<RecordingWindowController> first = recording->reviewWindow();
    beginRecording();
    ASSERT_TRUE(waitUntil([this] { return recording->session()->recorder->frameCount() > 2; }));
    recording->toggle();
    // Either no window or the old one may be held until the second file is finished, so both are
    // waited out.
    ASSERT_TRUE(waitUntil([&] { return recording->reviewWindow() && recording->reviewWindow() != first; }));
    EXPECT_FALSE(first->isVisible());
    first->close();
    EXPECT_TRUE(recording->reviewWindow());
    recording->reviewWindow()->close();
    EXPECT_FALSE(recording->reviewWindow());
}

TEST_F(ScreenRecordingControllerTest, cancellingTheAreaRecordsNothing) {
    recording->toggle();
    std::exchange(capture->windowListings, {}).front()(std::vector<WindowSelection>{});
    settle();
    // No area stands for a cancelled drag, which must leave the capture actions enabled.
    selection->chooseArea(std::nullopt);
    settle();
    EXPECT_FALSE(recording->isRecording());
    EXPECT_TRUE(app().captureActionsEnabled());
}

TEST_F(ScreenRecordingControllerTest, stoppingWithoutAFrameShowsTheAlertAndNoWindow) {
    // No frame arrives, so the stop ends in the noFrames error, whose text the alert carries.
    idleAfter = 0;
    beginRecording();
    recording->toggle();
    ASSERT_TRUE(waitUntil([this] { return !dialogs->alerts.empty(); }));
    EXPECT_EQ(dialogs->alerts.front().informativeText,
              "Nothing was recorded. Keep recording for a moment, and check that the area shows content.");
    EXPECT_FALSE(recording->reviewWindow());
    EXPECT_TRUE(app().captureActionsEnabled());
}

TEST_F(ScreenRecordingControllerTest, aRecordingThatEndsByItselfKeepsTheVideoAndSaysSo) {
    // The stream fails without a stop from the person. The checks after the wait are immediate, so
    // session, window and toast must be settled once the alert is listed.
    failAfter = 8;
    beginRecording();
    ASSERT_TRUE(waitUntil([this] { return !dialogs->alerts.empty(); }));
    EXPECT_FALSE(recording->isRecording());
    EXPECT_TRUE(recording->reviewWindow());
    EXPECT_EQ(toasts.front(), std::make_pair(QString("Recording stopped early. The video so far was kept."), 3.0));
    EXPECT_TRUE(app().captureActionsEnabled());
}

TEST_F(ScreenRecordingControllerTest, quittingFinishesTheFileFirstAndOpensNoWindow) {
    beginRecording();
    ASSERT_TRUE(waitUntil([this] { return recording->session()->recorder->frameCount() > 3; }));
    // Read now, because quitting takes the session and its recorder away.
    const QString file = recording->session()->recorder->url();
    bool proceeded = false;
    app().applicationShouldTerminate([&] { proceeded = true; });
    // Quitting is held back until the file is finished; going ahead within the call could end the
    // process with the video incomplete.
    EXPECT_FALSE(proceeded);
    ASSERT_TRUE(waitUntil([&] { return proceeded; }));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_GT(QFile(file).size(), 0);
    EXPECT_FALSE(recording->reviewWindow());
    EXPECT_EQ(analytics->counts["screen_recording"], 1);

    // With nothing left to finish, the callback runs inside the call, so no wait is needed.
    bool quitAtOnce = false;
    app().applicationShouldTerminate([&] { quitAtOnce = true; });
    EXPECT_TRUE(quitAtOnce);
}

} // namespace
} // namespace zentrope::testing

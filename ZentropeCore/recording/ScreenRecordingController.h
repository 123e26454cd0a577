#pragma once

#include "CaptureError.h"
#include "Geometry.h"
#include "ScreenRecorder.h"
#include "ScreenRecordingControlling.h"
#include "ScreenRecordingSession.h"
#include "WindowSelection.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

class RecordingWindowController;
class SelectionOverlaying;
class ZentropeApplication;

// The recording commands of the application: one toggle that lets the person drag an area and
// records it, or stops the running recording; the stop from the indicator or on quitting; a
// recording that ended by itself; and the hand-over of the finished video to the review window.
// It acts through the application (its capture gate, status item, overlays, alerts and usage
// counts) and keeps only the recording's own state. Main thread only.
class ScreenRecordingController final : public QObject, public ScreenRecordingControlling {
public:
    struct Dependencies {
        ScreenRecorder::Environment recorder = ScreenRecorder::Environment::desktop();
        // A new staged file for the video; none when the captures folder cannot take one.
        std::function<std::optional<QString>()> stagedFile;
        std::function<std::shared_ptr<RecordingWindowController>(const ScreenRecorder::Output&)> makeReviewWindow;
        static Dependencies desktop();
    };

    explicit ScreenRecordingController(Dependencies dependencies = Dependencies::desktop());
    ~ScreenRecordingController() override;

    void start(ZentropeApplication& application) override;
    void toggle() override;
    bool isRecording() const override { return session_ != nullptr; }
    bool isReviewWindowVisible() const override;
    void finishBeforeQuit(std::function<void()> proceed) override;

    // Ends the running recording; `proceed` (when quitting) is called once it is finished.
    void stopScreenRecording(bool thenTerminate = false, std::function<void()> proceed = {});

    const ScreenRecordingSession* session() const { return session_.get(); }
    const std::shared_ptr<RecordingWindowController>& reviewWindow() const { return reviewWindow_; }

private:
    void beginScreenRecording();
    void chooseRecordingArea(const std::vector<WindowSelection>& windows);
    void startScreenRecording(const Rect& rect);
    void recordingStarted(std::shared_ptr<ScreenRecorder> recorder);
    void screenRecordingFailed(const std::shared_ptr<ScreenRecorder>& recorder,
                               const std::optional<ScreenRecorder::Output>& salvaged, const CaptureError& error);
    void finishScreenRecording(const ScreenRecorder::Output& output, bool presenting);
    void runStopTask(std::shared_ptr<ScreenRecordingSession> session, bool thenTerminate, std::function<void()> proceed);
    std::shared_ptr<ScreenRecordingSession> takeSession();
    void failWith(const CaptureError& error);
    void showToast(const QString& text, double duration);

    Dependencies dependencies_;
    QPointer<ZentropeApplication> application_;
    std::shared_ptr<ScreenRecordingSession> session_;
    std::shared_ptr<RecordingWindowController> reviewWindow_;
    std::unique_ptr<SelectionOverlaying> areaSelectionController_;
    // Recorders told to stop whose files may still be finishing.
    std::vector<std::weak_ptr<ScreenRecorder>> stopping_;
};

} // namespace zentrope

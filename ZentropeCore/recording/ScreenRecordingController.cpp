/*
 * Carries a screen recording from the choice of an area to the review window, with at most one
 * session running. toggle() turns the capture actions off, and they stay off through window
 * listing, area selection, recording and finishing, so each way out has to turn them on again.
 * Stopping takes the session out of the controller first and finishes its file afterwards; a
 * recorder that fails by itself joins the same ending through onFailure. Callbacks hold the
 * controller through a QPointer and do nothing to it once it is gone.
 */
#include "ScreenRecordingController.h"

#include "AreaSelection.h"
#include "Dispatch.h"
#include "PreviewToast.h"
#include "RecordingGeometry.h"
#include "RecordingWindowController.h"
#include "SelectionOverlaying.h"
#include "TemporaryCaptureStore.h"
#include "VideoModule.h"
#include "ZentropeApplication.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

ScreenRecordingController::Dependencies ScreenRecordingController::Dependencies::desktop() {
    Dependencies dependencies;
    // An empty answer makes startScreenRecording report a full disk.
    dependencies.stagedFile = [] { return TemporaryCaptureStore::stagedFileURL(QStringLiteral("mp4")); };
    dependencies.makeReviewWindow = [](const ScreenRecorder::Output& output) {
        return std::make_shared<RecordingWindowController>(output);
    };
    return dependencies;
}

ScreenRecordingController::ScreenRecordingController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

ScreenRecordingController::~ScreenRecordingController() {
    // An answer the overlay gives to this is posted to the main queue, where the QPointer is null
    // by then.
    if (areaSelectionController_) areaSelectionController_->cancel();
    // The process is ending (a second quit request does not wait): files being finished are
    // finished before it goes, so none is left without its index.
    for (const std::weak_ptr<ScreenRecorder>& weak : stopping_)
        if (std::shared_ptr<ScreenRecorder> recorder = weak.lock()) recorder->waitUntilFinished();
}

// Until this is called toggle() does nothing. The pointer is not owned.
void ScreenRecordingController::start(ZentropeApplication& application) { application_ = &application; }

bool ScreenRecordingController::isReviewWindowVisible() const { return reviewWindow_ && reviewWindow_->isVisible(); }

// Hands the session to one caller: a second call gets null. From here toggle() no longer sees a
// recording to stop, and the capture actions, still off, keep it from starting another before the
// file is finished.
std::shared_ptr<ScreenRecordingSession> ScreenRecordingController::takeSession() {
    std::shared_ptr<ScreenRecordingSession> session = std::move(session_);
    session_.reset();
    if (session) session->indicator->hide();
    if (application_) application_->updateRecordingMenuItem();
    return session;
}

// The common end of a start that did not work: the actions come back on before the error is shown.
void ScreenRecordingController::failWith(const CaptureError& error) {
    if (!application_) return;
    application_->setCaptureActionsEnabled(true);
    application_->showCaptureError(error);
}

void ScreenRecordingController::showToast(const QString& text, double duration) {
    if (application_ && application_->services().showToast) {
        application_->services().showToast(text, duration);
        return;
    }
    PreviewToast::show(text, duration);
}

void ScreenRecordingController::toggle() {
    if (session_) {
        // Stops whatever the capture gate says: the running recording can always be ended.
        stopScreenRecording();
        return;
    }
    if (!application_ || !application_->captureActionsEnabled()) return;
    // Also shuts out a second toggle() while the area is being chosen, when there is no session
    // yet.
    application_->setCaptureActionsEnabled(false);
    beginScreenRecording();
}

void ScreenRecordingController::beginScreenRecording() {
    // FFmpeg and x264 take over a tenth of a second to load; they load while the area is
    // chosen, so that the recording starts at once. Loaded only now: an idle tray application
    // keeps none of it in memory.
    platform::globalAsync([] { (void)platform::VideoModule::load(); }, platform::QualityOfService::userInitiated);
    QPointer<ScreenRecordingController> self(this);
    application_->services().captureService->availableWindowSelections([self](CaptureService::WindowSelectionsResult result) {
        // Moves the answer to the main queue whatever thread it came on, since the next steps open
        // the overlay and change application state.
        platform::mainAsync([self, result = std::move(result)] {
            if (!self || !self->application_) return;
            if (result) return self->chooseRecordingArea(*result);
            // Having no windows is no obstacle: an area can still be drawn, so the overlay gets an
            // empty list.
            if (result.error().kind() == CaptureError::Kind::noWindow) return self->chooseRecordingArea({});
            self->failWith(result.error());
        });
    });
}

void ScreenRecordingController::chooseRecordingArea(const std::vector<WindowSelection>& windows) {
    const auto& makeOverlay = application_->services().makeSelectionOverlay;
    std::unique_ptr<SelectionOverlaying> overlay = makeOverlay ? makeOverlay() : nullptr;
    if (!overlay) {
        // Without an overlay nothing can be chosen, so the attempt ends without a message.
        application_->setCaptureActionsEnabled(true);
        return;
    }
    // Kept to call begin() after ownership has moved, and later only compared, never followed.
    SelectionOverlaying* controller = overlay.get();
    areaSelectionController_ = std::move(overlay);
    QPointer<ScreenRecordingController> self(this);
    controller->begin(windows, [self, controller](std::optional<Rect> rect) {
        // The answer may come from inside the overlay's own code, so the overlay is destroyed at a
        // later turn, not under its own call.
        platform::mainAsync([self, controller, rect] {
            if (!self || !self->application_) return;
            // Leaves alone an overlay that has since taken this one's place.
            if (self->areaSelectionController_.get() == controller) self->areaSelectionController_.reset();
            // No rectangle means the choice was called off, which is not an error.
            if (!rect) return self->application_->setCaptureActionsEnabled(true);
            self->startScreenRecording(*rect);
        });
    });
}

void ScreenRecordingController::startScreenRecording(const Rect& rect) {
    // The application's other windows stay hidden until the recording ends: X11 cannot leave
    // them out of the picture.
    const std::optional<RecordingGeometry> geometry = RecordingGeometry::make(rect, AreaSelection::geometries(rect));
    // Checked before a file is staged, so an area without a display uses up no path.
    if (!geometry) return failWith(CaptureError::noDisplay());
    const std::optional<QString> url = dependencies_.stagedFile ? dependencies_.stagedFile() : std::nullopt;
    if (!url) return failWith(CaptureError::unavailable(ScreenRecordingError::diskFull().localizedDescription()));

    QPointer<ScreenRecordingController> self(this);
    ScreenRecorder::start(*geometry, *url, dependencies_.recorder, [self](ScreenRecorder::StartResult result) {
        if (!result) {
            if (self) self->failWith(result.error());
            return;
        }
        // The recorder is already running but has no one to own it. stop() keeps it alive until
        // its file is finished, so letting go of the result here is enough.
        if (!self || !self->application_) {
            (*result)->stop([](const ScreenRecorder::StopResult&) {});
            return;
        }
        self->recordingStarted(std::move(*result));
    });
}

void ScreenRecordingController::recordingStarted(std::shared_ptr<ScreenRecorder> recorder) {
    QPointer<ScreenRecordingController> self(this);
    // A strong pointer in onFailure would make the recorder own itself and never be destroyed.
    std::weak_ptr<ScreenRecorder> weakRecorder = recorder;
    // Set inside start()'s completion, which is queued before the stream's loop begins, so a
    // failure queued later finds the handler in place.
    recorder->onFailure = [self, weakRecorder](std::optional<ScreenRecorder::Output> salvaged, CaptureError error) {
        if (self) self->screenRecordingFailed(weakRecorder.lock(), salvaged, error);
    };
    // Built before the session because the next statement moves the recorder away, and its
    // geometry is still needed here.
    auto indicator = std::make_unique<RecordingIndicator>(application_->statusItem(), recorder->geometry().screenRect,
                                                          [self] {
                                                              // The stop task holds the whole session, so the
                                                              // indicator is hidden at once but not destroyed
                                                              // inside its own callback.
                                                              if (self) self->stopScreenRecording();
                                                          });
    session_ = std::make_shared<ScreenRecordingSession>(ScreenRecordingSession{std::move(recorder), std::move(indicator)});
    session_->indicator->show();
    application_->updateRecordingMenuItem();
}

void ScreenRecordingController::stopScreenRecording(bool thenTerminate, std::function<void()> proceed) {
    // Also the case while an earlier stop is still finishing its file: proceed runs at once, and
    // the destructor does the waiting.
    if (!session_) {
        if (proceed) proceed();
        return;
    }
    runStopTask(takeSession(), thenTerminate, std::move(proceed));
}

// Quitting shows neither the review window nor a stop error, and proceed runs once the file has
// been dealt with.
void ScreenRecordingController::finishBeforeQuit(std::function<void()> proceed) {
    stopScreenRecording(true, std::move(proceed));
}

void ScreenRecordingController::runStopTask(std::shared_ptr<ScreenRecordingSession> session, bool thenTerminate,
                                            std::function<void()> proceed) {
    QPointer<ScreenRecordingController> self(this);
    ScreenRecorder& recorder = *session->recorder;
    // Drops recorders that have already gone, so the list does not grow with each recording. What
    // remains is what the destructor may have to wait for.
    std::erase_if(stopping_, [](const std::weak_ptr<ScreenRecorder>& weak) { return weak.expired(); });
    stopping_.push_back(session->recorder);
    // The session rides along so that the recorder lives until its file is finished.
    recorder.stop([self, session, thenTerminate, proceed](ScreenRecorder::StopResult result) {
        if (result) {
            if (self) self->finishScreenRecording(*result, !thenTerminate);
        } else if (result.error().kind() != ScreenRecordingError::Kind::alreadyStopped && self && self->application_) {
            // An already stopped recording was ended by the failure path, which told the person.
            self->application_->setCaptureActionsEnabled(true);
            // The actions come back on either way; only the message is left out when quitting.
            if (!thenTerminate)
                self->application_->showCaptureError(CaptureError::unavailable(result.error().localizedDescription()));
        }
        // Runs after a failed stop as well, and without looking at self, so a recording that
        // cannot be finished does not block the quit.
        if (thenTerminate && proceed) proceed();
    });
}

void ScreenRecordingController::finishScreenRecording(const ScreenRecorder::Output& output, bool presenting) {
    if (!application_) return;
    application_->setCaptureActionsEnabled(true);
    // Counted before the presenting check, so recordings ended by a quit and salvaged ones count
    // too.
    application_->countUsage(QStringLiteral("screen_recording"));
    if (!presenting || !dependencies_.makeReviewWindow) return;
    if (reviewWindow_) {
        // close() may run onClose, which empties reviewWindow_. This copy keeps the window alive
        // through the call, and the empty task below carries it to the next turn.
        std::shared_ptr<RecordingWindowController> previous = reviewWindow_;
        previous->close();
        platform::mainAsync([previous] {});
    }
    std::shared_ptr<RecordingWindowController> window = dependencies_.makeReviewWindow(output);
    if (!window) return;
    QPointer<ScreenRecordingController> self(this);
    // onClose belongs to the window, so a strong pointer here would keep the window alive for
    // good.
    std::weak_ptr<RecordingWindowController> weakWindow = window;
    window->onClose = [self, weakWindow] {
        // A window that has already been replaced must not clear its successor.
        if (!self || weakWindow.lock() != self->reviewWindow_) return;
        // The window is in the middle of closing: it goes at the next turn.
        platform::mainAsync([closing = std::move(self->reviewWindow_)] {});
        self->reviewWindow_.reset();
        if (self->application_) self->application_->updateDockPresence();
    };
    // Stored before show(), so isReviewWindowVisible() and the Dock update already refer to the
    // new window.
    reviewWindow_ = window;
    window->show();
    if (application_) application_->updateDockPresence();
}

void ScreenRecordingController::screenRecordingFailed(const std::shared_ptr<ScreenRecorder>& recorder,
                                                      const std::optional<ScreenRecorder::Output>& salvaged,
                                                      const CaptureError& error) {
    if (!application_) return;
    // If the person had already pressed stop, the session was taken then and this does not match;
    // nor may a late failure of an old recorder end a newer session.
    if (session_ && session_->recorder == recorder) takeSession();
    if (salvaged) {
        // Turns the capture actions back on itself, so only the other branch has to do so.
        finishScreenRecording(*salvaged, true);
        showToast(L("Recording stopped early. The video so far was kept."), 3);
    } else {
        application_->setCaptureActionsEnabled(true);
    }
    // Shown in both cases: a kept video does not hide why the recording ended.
    application_->showCaptureError(error);
}

} // namespace zentrope

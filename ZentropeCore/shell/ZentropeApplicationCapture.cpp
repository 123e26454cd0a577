/*
 * Starts the capture commands and carries each one from the user's choice to the finished image.
 * One flag acts as a gate: a command returns at once if it is closed, closes it before work
 * begins, and every path that ends without a capture opens it again. Area and window captures
 * first put up an overlay, whose answer leads to the service; scrolling captures run beside a
 * progress panel. Results may arrive on another thread, so they are posted to the main thread,
 * where a QPointer tells whether the application still exists. Successful and failed images alike
 * end in completeCapture.
 */
#include "ZentropeApplication.h"

#include "CaptureWindowHiding.h"
#include "Dispatch.h"
#include "ImageFormatPlugins.h"
#include "Permissions.h"
#include "Screens.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace zentrope {

namespace {

// Accepts null, so the loops over menu items work even where an item does not exist.
void setEnabled(QAction* item, bool enabled) {
    if (item) item->setEnabled(enabled);
}

} // namespace

// Passes the key on without looking at the gate. The capture commands check it themselves, while
// toggling the recording does not depend on it.
void ZentropeApplication::handleShortcut(ZentropeShortcutAction action) {
    switch (action) {
    case ZentropeShortcutAction::fullDisplay: captureFullDisplay(); return;
    case ZentropeShortcutAction::area: captureArea(); return;
    case ZentropeShortcutAction::repeatArea: repeatArea(); return;
    case ZentropeShortcutAction::window: captureWindow(); return;
    case ZentropeShortcutAction::scrolling: captureScrolling(); return;
    case ZentropeShortcutAction::recording: toggleScreenRecording(); return;
    case ZentropeShortcutAction::showPreview: showPreview(); return;
    }
}

double ZentropeApplication::systemUptime() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set. The value is in seconds from an
    // arbitrary start, so only the difference between two readings means anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::optional<double> ZentropeApplication::captureStartTime() const {
    // Without the permission the context carries no start time, and whoever reads it must cope
    // with an empty value.
    if (!platform::Permissions::current().screenCaptureGranted()) return std::nullopt;
    return systemUptime();
}

// Wraps the context into the callback given to the service. The callback may run off the main
// thread, so it tests self only inside the blocks posted there: a QPointer checked on another
// thread could become null right after the check.
CaptureService::Completion ZentropeApplication::completionOnMainQueue(CaptureContext context) {
    // While the grab runs: what the surface that shows it will need of Qt's image reading.
    ImageFormatPlugins::loadAhead();
    QPointer<ZentropeApplication> self(this);
    return [self, context = std::move(context)](CaptureService::ImageResult result) {
        // The first capture's surface is built on the main thread while the image is encoded here.
        if (result)
            platform::mainAsync([self, mode = context.captureMode] {
                // Posted before the ActiveCapture below is made, so the two can overlap. A failed
                // capture skips this step.
                if (self) self->buildSurfaceAhead(mode);
            });
        // Both branches are converted to CaptureResult by hand, because a conditional expression
        // needs one common type.
        CaptureResult capture = result ? CaptureResult(ActiveCapture(*result, context.scale))
                                       : CaptureResult(std::unexpected(result.error()));
        platform::mainAsync([self, context, capture = std::move(capture)] {
            if (self) self->completeCapture(capture, context);
        });
    };
}

void ZentropeApplication::captureFullDisplay() {
    // The check comes first because closing the gate has effects of its own, such as superseding a
    // waiting automation request. A refused command must not cause them.
    if (!canStartCapture(captureActionsEnabled_)) return;
    setCaptureActionsEnabled(false);
    CaptureContext context;
    context.startedAt = captureStartTime();
    context.captureMode = CaptureMode::fullDisplay;
    // With the pointer outside every screen, the context keeps its default scale.
    if (std::optional<platform::ScreenInfo> screen = platform::Screens::current().screenUnderPointer())
        context.scale = screen->scale;
    services_.captureService->captureFullDisplay(completionOnMainQueue(std::move(context)));
}

void ZentropeApplication::captureArea() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    setCaptureActionsEnabled(false);
    beginAreaSelection();
}

// Expects a closed gate and, if the capture has a special destination, that it is already set.
// Each way out either opens the gate or hands the selection to the service.
void ZentropeApplication::beginAreaSelection() {
    std::unique_ptr<SelectionOverlaying> overlay =
        services_.makeSelectionOverlay ? services_.makeSelectionOverlay() : nullptr;
    if (!overlay) {
        // Without an overlay nobody can choose: the same as a cancelled selection.
        setCaptureActionsEnabled(true);
        // The gate is opened before the request is failed, here and on the other failing exits, so
        // code that runs from the answer finds it open.
        failAutomationCapture(ZentropeAutomationError::cancelled());
        return;
    }
    // Taken before the move empties overlay. It serves to begin the selection and later to
    // recognise this overlay in the callback.
    SelectionOverlaying* controller = overlay.get();
    areaSelectionController_ = std::move(overlay);
    QPointer<ZentropeApplication> self(this);
    controller->begin({}, [self, controller](std::optional<Rect> rect) {
        // Posting lets the overlay's own callback return before the block below destroys the
        // overlay.
        platform::mainAsync([self, controller, rect] {
            if (!self) return;
            // A late answer may come when another overlay has taken this one's place. The
            // comparison leaves that newer overlay alone, and the old pointer is not dereferenced.
            if (self->areaSelectionController_.get() == controller) self->areaSelectionController_.reset();
            if (!rect) {
                self->setCaptureActionsEnabled(true);
                self->failAutomationCapture(ZentropeAutomationError::cancelled());
                return;
            }
            // The snapshot ties the rectangle to the displays as they are now, which lets
            // repeatArea find out later whether they have changed.
            self->startAreaCapture(AreaSelection::snapshot(*rect));
        });
    });
}

void ZentropeApplication::startAreaCapture(const AreaSelection& selection) {
    CaptureContext context;
    context.startedAt = captureStartTime();
    context.captureMode = CaptureMode::area;
    context.areaSelection = selection;
    // The densest display decides: an area across displays of scale 1 and 2 is captured with scale
    // 2.
    for (const AreaSelection::DisplayGeometry& display : selection.displays)
        context.scale = std::max(context.scale, display.scale);
    services_.captureService->captureArea(selection, completionOnMainQueue(std::move(context)));
}

// Works in two stages, the window list and then the overlay, each answered by a callback that is
// posted to the main thread. The gate stays closed through both.
void ZentropeApplication::captureWindow() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    setCaptureActionsEnabled(false);
    QPointer<ZentropeApplication> self(this);
    services_.captureService->availableWindowSelections([self](CaptureService::WindowSelectionsResult result) {
        platform::mainAsync([self, result = std::move(result)] {
            if (!self) return;
            if (!result) {
                self->setCaptureActionsEnabled(true);
                self->failAutomationCapture(ZentropeAutomationError::failed(result.error().localizedDescription()));
                // A failed list is an error the user is told about, unlike a dismissed overlay,
                // which ends without an alert.
                self->showCaptureError(result.error());
                return;
            }
            std::unique_ptr<SelectionOverlaying> overlay =
                self->services_.makeSelectionOverlay ? self->services_.makeSelectionOverlay() : nullptr;
            if (!overlay) {
                self->setCaptureActionsEnabled(true);
                self->failAutomationCapture(ZentropeAutomationError::cancelled());
                return;
            }
            SelectionOverlaying* controller = overlay.get();
            self->windowSelectionController_ = std::move(overlay);
            controller->beginWindowSelection(*result, [self, controller](std::optional<WindowSelection> window) {
                platform::mainAsync([self, controller, window] {
                    if (!self) return;
                    if (self->windowSelectionController_.get() == controller) self->windowSelectionController_.reset();
                    if (!window) {
                        self->setCaptureActionsEnabled(true);
                        self->failAutomationCapture(ZentropeAutomationError::cancelled());
                        return;
                    }
                    self->startWindowCapture(*window);
                });
            });
        });
    });
}

void ZentropeApplication::startWindowCapture(const WindowSelection& selection) {
    CaptureContext context;
    context.startedAt = captureStartTime();
    context.captureMode = CaptureMode::window;
    // Screens the window does not touch are left out, so a window lying wholly on a display of
    // scale 1 keeps 1 even beside one of scale 2.
    for (const platform::ScreenInfo& screen : platform::Screens::current().screens())
        if (screen.frame.intersects(selection.frame)) context.scale = std::max(context.scale, screen.scale);
    services_.captureService->captureWindow(selection, completionOnMainQueue(std::move(context)));
}

void ZentropeApplication::captureScrolling() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    setCaptureActionsEnabled(false);
    QPointer<ZentropeApplication> self(this);
    scrollingProgressController_ =
        services_.makeScrollingProgressPanel ? services_.makeScrollingProgressPanel() : nullptr;
    // May be null, as the panel is optional. The capture then runs without a stop button.
    ScrollingProgressPanelControlling* panel = scrollingProgressController_.get();
    if (panel) {
        panel->setOnStop([self] {
            // Stop merely asks the service to cancel. The panel closes and the gate opens later,
            // when the service reports its result.
            if (self) self->services_.captureService->cancelScrolling();
        });
        panel->show();
    }
    const int maximumHeight = ZentropePreferencesStore::standard().scrollingMaximumHeight();
    auto interaction = [self](bool visible) {
        // The capture goes on only after the windows were moved, so this waits for the main
        // thread; the main thread never waits for the capture.
        auto apply = [self, visible] {
            if (self) self->onScrollInteractionChanged(visible);
        };
        // A blocking queued call from the main thread to itself would deadlock, so there the
        // change is applied directly.
        if (platform::isMainThread())
            apply();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::BlockingQueuedConnection);
    };
    services_.captureService->captureScrolling(
        maximumHeight, interaction, [self, panel](CaptureService::ImageResult result, double scale) {
            platform::mainAsync([self, panel, result = std::move(result), scale] {
                if (!self) return;
                // Without a panel both pointers are null and equal, so the second test keeps
                // close() from being called on null.
                if (self->scrollingProgressController_.get() == panel && panel) {
                    panel->close();
                    self->scrollingProgressController_.reset();
                }
                self->finishScrollingCapture(result, scale);
            });
        });
}

void ZentropeApplication::onScrollInteractionChanged(bool visible) {
    if (scrollingProgressController_) scrollingProgressController_->setCaptureInteractionVisible(visible);
    // While a step scrolls, the wheel must reach the application underneath, not ours.
    for (QWidget* window : {previewController_ ? previewController_->window() : nullptr,
                            editorController_ ? editorController_->window() : nullptr,
                            handoffBoardController_ ? handoffBoardController_->window() : nullptr}) {
        // A widget has no window handle before its native window exists. With visible false the
        // flag is set and input passes through; with true it is cleared again.
        if (window && window->windowHandle()) window->windowHandle()->setFlag(Qt::WindowTransparentForInput, !visible);
    }
}

void ZentropeApplication::finishScrollingCapture(const CaptureService::ImageResult& result, double scale) {
    // A cancelled capture ends here, before completeCapture could treat it as an error. Other
    // failures go on with the context.
    if (!result && result.error().isCancellation()) {
        setCaptureActionsEnabled(true);
        return;
    }
    CaptureContext context;
    context.captureMode = CaptureMode::scrolling;
    context.scale = scale;
    CaptureResult capture = result ? CaptureResult(ActiveCapture(*result, scale)) : CaptureResult(std::unexpected(result.error()));
    QPointer<ZentropeApplication> self(this);
    platform::mainAsync([self, context, capture = std::move(capture)] {
        if (self) self->completeCapture(capture, context);
    });
}

void ZentropeApplication::repeatArea() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    // The stored area is reused only while its displays are unchanged. Otherwise the gate is still
    // open at this point, which captureArea below needs.
    if (lastAreaSelection_ && lastAreaSelection_->remainsValid()) {
        setCaptureActionsEnabled(false);
        startAreaCapture(*lastAreaSelection_);
        return;
    }
    captureArea();
}

void ZentropeApplication::capturePrivateHandoff() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    pendingCaptureDestination_ = CaptureDestination::privateHandoff;
    setCaptureActionsEnabled(false);
    // Calls the selection directly, since captureArea would return at the gate just closed. The
    // destination survives the closing because only opening clears it.
    beginAreaSelection();
}

void ZentropeApplication::captureForComposition() {
    if (!canStartCapture(captureActionsEnabled_)) return;
    if (editorController_ && editorController_->hasSession()) {
        // Here the gate is left open for captureArea to check and close, and the destination is
        // set first so that the finished capture can be sent to the document.
        pendingCaptureDestination_ = CaptureDestination::composition;
        captureArea();
        return;
    }
    showUnavailableFeature(L("Open an image or capture in the Editor before adding to a composition."));
}

// The one place that moves the gate, keeping the hidden windows and the menu in step with it.
// Closing also ends what the previous capture left running: the automation request, the redaction
// scan and the base for a comparison.
void ZentropeApplication::setCaptureActionsEnabled(bool enabled) {
    if (enabled) {
        if (services_.captureWindowHider) services_.captureWindowHider->restore();
    } else {
        supersedeAutomationCapture();
        cancelAutoRedactScan();
        comparisonBase_.reset();
        if (services_.captureWindowHider) services_.captureWindowHider->hide();
    }
    captureActionsEnabled_ = enabled;
    // Forgets the destination whenever the gate opens, so a cancelled private handoff does not
    // redirect the next ordinary capture.
    if (enabled) pendingCaptureDestination_.reset();
    for (QAction* item : workflowMenuItems_) setEnabled(item, enabled);
    for (QAction* item : {captureMenuItem_.data(), areaMenuItem_.data(), windowMenuItem_.data(), scrollingMenuItem_.data()})
        setEnabled(item, enabled);
    // Stays enabled during a recording even with the gate closed, so that the recording can still
    // be toggled off.
    setEnabled(recordingMenuItem_, enabled || (services_.recording && services_.recording->isRecording()));
    // Needs an open gate and a stored area, though not a valid one: repeatArea falls back to a new
    // selection.
    setEnabled(repeatAreaMenuItem_, enabled && lastAreaSelection_.has_value());
}

void ZentropeApplication::toggleScreenRecording() {
    if (services_.recording) services_.recording->toggle();
}

} // namespace zentrope

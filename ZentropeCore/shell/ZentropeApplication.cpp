/*
 * Starts and ends the tray application and decides which window shows a capture, the editor or the
 * Tiny Preview. Windows come from factories in services_, which may be absent or give nothing; the
 * editor, preview and preferences controllers are then kept for reuse, while a bug report is
 * dropped when it closes. Marks in the editor that have not left it are guarded by a question
 * before a new image replaces them. Which windows are open or visible decides the activation
 * policy.
 */
#include "ZentropeApplication.h"

#include "Dialogs.h"
#include "DockPresence.h"
#include "PreviewToast.h"
#include "TemporaryCaptureStore.h"
#include "Updater.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include "Dispatch.h"

#include <QDateTime>
#include <QMenu>
#include <QWidget>

namespace zentrope {

// services_ is declared before shortcutManager_, so it is initialised first. hotKeys must be read
// from the member, because the parameter has already been moved from; swapping the declarations
// would break this.
ZentropeApplication::ZentropeApplication(ZentropeApplicationServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), shortcutManager_(services_.hotKeys) {}

ZentropeApplication::~ZentropeApplication() {
    // A waiting Shortcuts or agent caller always hears back, even when the application goes.
    failAutomationCapture(ZentropeAutomationError::cancelled());
    // Both menus are raw pointers released here. Deleting null does nothing, so an application
    // whose menus were never built ends the same way.
    delete statusMenu_;
    delete mainMenu_;
}

bool ZentropeApplication::hasUpdaterConfiguration(const QVariantMap& info) {
    // The type is tested as well as the text, because toString would turn a number such as 5 into
    // the non-empty text "5". A missing key gives an invalid variant and fails too.
    auto nonEmptyText = [&info](const QString& key) {
        const QVariant value = info.value(key);
        return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
    };
    return nonEmptyText(ZentropeConfiguration::updateFeedURLInfoKey) &&
           nonEmptyText(ZentropeConfiguration::updatePublicKeyInfoKey);
}

void ZentropeApplication::applicationDidFinishLaunching() {
    setActivationPolicy(platform::ActivationPolicy::accessory);
    configureMainMenu();
    if (services_.analytics) {
        services_.analytics->showDisclosureIfNeeded();
        services_.analytics->start();
    }
    configureUpdater();
    configureStatusItem();
    // Null unless configureUpdater found both settings and a factory that returned an updater.
    if (updaterController_) updaterController_->start();

    // The callbacks below can run after this object is gone; the QPointer then reads null and they
    // do nothing.
    QPointer<ZentropeApplication> self(this);
    shortcutManager_.start(
        [self](ZentropeShortcutAction action) {
            if (self) self->handleShortcut(action);
        },
        ZentropePreferencesStore::standard().shortcuts());

    // One reading of the clock serves both the purge and the restore, so the two calls cannot
    // disagree about the time.
    const QDateTime now = QDateTime::currentDateTime();
    TemporaryCaptureStore::purgeExpired(now);
    TemporaryCaptureStore::startExpiryTimer(60);
    if (std::optional<ActiveCapture> restored = TemporaryCaptureStore::restoreActiveCapture(now)) {
        activeCaptureStore_.setCurrent(*restored);
        updatePinToScreenMenuItem();
        // The surface is read when the work runs, after start-up has returned.
        platform::mainAsync([self, capture = *restored] {
            if (self) self->presentPostCaptureSurface(capture, currentPostCaptureSurface());
        });
    }

    // These two receive the application only after the menus, hot keys and restored capture are in
    // place, so a request that comes in at once finds them. The restored capture's window is still
    // waiting on the main queue at this point.
    if (services_.agentBridge) services_.agentBridge->start(*this);
    if (services_.recording) services_.recording->start(*this);
    // The first capture after start is scanned as quickly as the later ones.
    prepareAutoRedact();
}

void ZentropeApplication::applicationWillTerminate() {
    // Hot keys and the agent bridge stop first, so that neither starts a new capture while the
    // steps below cancel the running ones.
    shortcutManager_.stop();
    if (services_.agentBridge) services_.agentBridge->stop();
    if (services_.pins) services_.pins->closeAll();
    TemporaryCaptureStore::cleanupOnQuit(QDateTime::currentDateTime());
    if (areaSelectionController_) areaSelectionController_->cancel();
    if (windowSelectionController_) windowSelectionController_->cancel();
    if (scrollingProgressController_) scrollingProgressController_->close();
    cancelAutoRedactScan();
    // Called without a null test, unlike the optional services around it: whoever makes the
    // application must supply a capture service.
    services_.captureService->cancel();
    // The selection and capture answers above arrive on the main queue, which no longer turns:
    // a request still waiting is answered here.
    failAutomationCapture(ZentropeAutomationError::cancelled());
}

// The private handoff goes before the board when both are open. With neither, no window is brought
// forward and the caller gets its own flag back.
bool ZentropeApplication::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (privateHandoffController_) {
        privateHandoffController_->showWindow();
        return true;
    }
    if (handoffBoardController_) {
        handoffBoardController_->showBoard();
        return true;
    }
    return hasVisibleWindows;
}

void ZentropeApplication::applicationShouldTerminate(std::function<void()> proceed) {
    if (services_.recording && services_.recording->isRecording()) {
        // The duty to call proceed passes to the recording service here; calling it in this method
        // as well would let the quit overtake the unfinished recording.
        services_.recording->finishBeforeQuit(std::move(proceed));
        return;
    }
    proceed();
}

void ZentropeApplication::configureUpdater() {
    if (!hasUpdaterConfiguration(ZentropeConfiguration::info())) return;
    // Debian packages update through the package manager, so a backend exists only where one
    // was built in.
    if (services_.makeUpdater) updaterController_ = services_.makeUpdater();
}

// MARK: Taskbar presence, preferences, bug report

void ZentropeApplication::updateDockPresence() {
    // The editor and preferences controllers outlive their closed windows, so their existence says
    // nothing and visibility is asked. The two handoff controllers count for as long as they are
    // set.
    const bool regular = handoffBoardController_ || privateHandoffController_ ||
                         (editorController_ && editorController_->isVisible()) ||
                         (preferencesController_ && preferencesController_->isVisible()) ||
                         (bugReportController_ && bugReportController_->isVisible()) ||
                         (services_.recording && services_.recording->isReviewWindowVisible());
    setActivationPolicy(regular ? platform::ActivationPolicy::regular : platform::ActivationPolicy::accessory);
}

// Answers the editor's own question, so the editor's visibility is left out.
bool ZentropeApplication::editorKeepsDockIconVisible() const {
    return handoffBoardController_ || privateHandoffController_ ||
           (preferencesController_ && preferencesController_->isVisible()) ||
           (services_.recording && services_.recording->isReviewWindowVisible());
}

// Leaves the preferences window itself out: with only that window open the answer is false,
// although updateDockPresence would choose the regular policy.
bool ZentropeApplication::preferencesKeepDockIconVisible() const {
    return handoffBoardController_ || privateHandoffController_ ||
           (editorController_ && editorController_->isVisible()) ||
           (bugReportController_ && bugReportController_->isVisible()) ||
           (services_.recording && services_.recording->isReviewWindowVisible());
}

void ZentropeApplication::openPreferences() {
    // Held in a local until the callbacks are set, so preferencesController_ does not point to a
    // new window that is not yet wired. A factory that gives nothing leaves the member empty, and
    // the next call tries again.
    std::shared_ptr<PreferencesWindowControlling> preferences = preferencesController_;
    if (!preferences) {
        if (!services_.makePreferences) return;
        preferences = services_.makePreferences();
        if (!preferences) return;
    }
    QPointer<ZentropeApplication> self(this);
    preferences->keepsDockIconVisible = [self] { return self && self->preferencesKeepDockIconVisible(); };
    preferences->onPostCaptureSurfaceChanged = [self] {
        if (self) self->updatePostCaptureSurfaceMenu();
    };
    preferences->onWorkflowsChanged = [self] {
        if (self) self->updateWorkflowMenu();
    };
    preferences->setOnScanSettingsChanged([self] {
        if (self) self->prepareAutoRedact();
    });
    // Reloads the keys at once and hands the registration problems back to the pane as the return
    // value. If the application is gone, the list is empty.
    preferences->onShortcutsChanged = [self](const ZentropePreferencesStore::Shortcuts& shortcuts) {
        if (!self) return std::vector<ShortcutRegistrationIssue>{};
        self->shortcutManager_.reload(shortcuts);
        return self->shortcutManager_.issues();
    };
    preferences->onShortcutRecordingChanged = [self](bool recording) {
        if (self) self->onShortcutRecordingChanged(recording);
    };
    // Done at every opening, because a reused window may still hold the status of an earlier one.
    preferences->refreshShortcutStatus();
    preferencesController_ = preferences;
    preferences->show();
}

void ZentropeApplication::onShortcutRecordingChanged(bool recording) {
    isRecordingShortcut_ = recording;
    if (recording) {
        // Hot keys rest during recording, so that pressing a combination already in use does not
        // run its command.
        shortcutManager_.suspend();
        return;
    }
    // One turn later, so that ending one recording and starting the next registers nothing
    // in between.
    QPointer<ZentropeApplication> self(this);
    // The state is tested when the work runs, not when it is queued. If recording ends and starts
    // again within one turn, the flag is true by then and the keys stay suspended; if it ends
    // twice, the second run finds them already resumed and stops.
    platform::mainAsync([self] {
        if (!self || self->isRecordingShortcut_ || !self->shortcutManager_.isSuspended()) return;
        self->shortcutManager_.resume();
        // A key refused only now (another client holds it) shows at once in the open pane.
        if (!self->shortcutManager_.issues().empty() && self->preferencesController_)
            self->preferencesController_->refreshShortcutStatus();
    });
}

void ZentropeApplication::reportBug() {
    // One report window at a time: an open one comes forward with the inputs it was made with, and
    // no new inputs are gathered.
    if (bugReportController_) {
        bugReportController_->show();
        return;
    }
    if (!services_.makeBugReport) return;
    BugReportInputs inputs;
    // The report carries what the editor shows, and never a capture that Auto Redact could not
    // scan unless the person already let it go.
    inputs.capture = outgoingCapture();
    // The test is on the stored capture, even where inputs.capture holds the editor's result.
    // While that capture is withheld, the report goes without an image.
    if (const std::optional<ActiveCapture>& current = activeCaptureStore_.current(); current && isWithheld(*current))
        inputs.capture.reset();
    if (services_.latestTranslateReport) inputs.translateDetails = services_.latestTranslateReport();
    inputs.privacyURL = ZentropeConfiguration::httpsURL(ZentropeConfiguration::privacyURLInfoKey, ZentropeConfiguration::info());
    std::shared_ptr<BugReportWindowControlling> report = services_.makeBugReport(inputs);
    if (!report) return;

    QPointer<ZentropeApplication> self(this);
    // The report owns onClose, so capturing the shared pointer there would make a cycle that keeps
    // the window's controller alive for good.
    std::weak_ptr<BugReportWindowControlling> weakReport = report;
    report->onClose = [self, weakReport] {
        if (!self) return;
        // A newer window that took this one's place stays registered.
        if (weakReport.lock() != self->bugReportController_) return;
        self->bugReportController_.reset();
        // Comes after the reset, so the closed report no longer counts towards the regular policy.
        self->updateDockPresence();
    };
    bugReportController_ = report;
    report->show();
}

// MARK: Post-capture surfaces

std::shared_ptr<EditorWindowControlling> ZentropeApplication::editorControllerForShowing() {
    // Builds the editor at the first need and reuses it afterwards, but sets the callbacks and the
    // workflow menu again at every call. Callers must test for null: the factory may be absent or
    // return nothing.
    if (!editorController_) {
        if (!services_.makeEditor) return nullptr;
        editorController_ = services_.makeEditor();
        if (!editorController_) return nullptr;
    }
    QPointer<ZentropeApplication> self(this);
    editorController_->keepsDockIconVisible = [self] { return self && self->editorKeepsDockIconVisible(); };
    editorController_->isUnscanned = [self](const ActiveCapture& capture) { return self && self->isUnscanned(capture); };
    // The editor may keep a document whose capture is no longer the current one, as after
    // keepEditorDocument, so it uses the test that does not depend on the current capture. Once
    // the application is gone the answer is false and nothing is released.
    editorController_->mayRelease = [self](const ActiveCapture& capture) { return self && self->mayReleaseUnscanned(capture); };
    configureWorkflowMenu(*editorController_);
    return editorController_;
}

void ZentropeApplication::buildSurfaceAhead(CaptureMode mode) {
    // A pending destination or a collecting board takes the next capture away from its usual
    // surface, so a window built now could go unused.
    if (pendingCaptureDestination_ || handoffBoardCollecting_) return;
    switch (postCaptureSurface(mode, currentPostCaptureSurface())) {
    case PostCaptureSurface::editor:
        // The result is ignored because the call is made only to fill editorController_. A failure
        // here is not final: showing the capture calls the same method and tries again.
        if (!editorController_) editorControllerForShowing();
        return;
    case PostCaptureSurface::tinyPreview:
        if (!previewController_) previewControllerForCurrentCapture();
        return;
    }
}

void ZentropeApplication::closePreviewWindow() {
    if (previewController_) previewController_->close();
}

void ZentropeApplication::closeEditorWindow() {
    if (editorController_) editorController_->close();
}

void ZentropeApplication::showEditorContent(const ActiveCapture& capture, const std::vector<Rect>& redactions,
                                            const std::vector<Rect>& markers, RedactionStyle style) {
    // Asked before the preview is closed or the editor touched, so a refusal leaves the old
    // document whole and sends the new image to the Tiny Preview.
    if (!mayReplaceEditorDocument()) {
        keepEditorDocument();
        return;
    }
    closePreviewWindow();
    if (std::shared_ptr<EditorWindowControlling> editor = editorControllerForShowing())
        editor->show(capture, redactions, markers, style);
}

bool ZentropeApplication::mayReplaceEditorDocument() {
    if (!editorController_ || !editorController_->hasUnsavedMarks()) return true;
    // A second image that arrives while the alert is open is refused without another question, so
    // alerts do not stack and the first answer stays the only one.
    if (askingToReplaceEditorDocument_) return false;
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = L("Discard the marks in the Editor?");
    alert.informativeText = L("They have not been copied, saved or exported. The new image would replace them.");
    // Return, Escape and closing the alert keep the marks: only Discard itself discards them.
    alert.buttons = {L("Keep Editing"), L("Discard")};
    askingToReplaceEditorDocument_ = true;
    // The result is the index in alert.buttons, counted from 0: Keep Editing is 0 and Discard is
    // 1. Reordering the buttons means changing this number.
    const bool discard = dialogs().runAlert(alert) == 1;
    askingToReplaceEditorDocument_ = false;
    return discard;
}

void ZentropeApplication::keepEditorDocument() {
    if (editorController_) editorController_->reopen();
    // Only the stored capture shows here: an Auto Redact editor source is the unredacted image.
    const std::optional<ActiveCapture>& current = activeCaptureStore_.current();
    // With no stored capture the editor still comes forward, and the preview is left alone.
    if (!current) return;
    if (std::shared_ptr<PreviewWindowControlling> preview = previewControllerForCurrentCapture()) preview->show(*current);
}

void ZentropeApplication::openEditor(const ActiveCapture& capture, const std::vector<Rect>& redactions,
                                     const std::vector<Rect>& markers, std::optional<RedactionStyle> redactionStyle) {
    // Without a given style the preference is read at this moment, so a changed preference applies
    // to the next document opened.
    showEditorContent(capture, redactions, markers,
                      redactionStyle.value_or(ZentropePreferencesStore::standard().redactionStyle()));
}

void ZentropeApplication::presentPostCaptureSurface(const ActiveCapture& capture,
                                                    std::optional<PostCaptureSurface> surface) {
    // A surface passed in overrides the person's choice for this one capture; without it the
    // current preference decides.
    switch (surface.value_or(currentPostCaptureSurface())) {
    case PostCaptureSurface::editor:
        // The preview is not closed here: showEditorContent closes it only once the editor may
        // take the new image.
        openEditor(capture);
        return;
    case PostCaptureSurface::tinyPreview:
        // Only the window closes. The controller stays, so showPreview or the preview's Edit
        // command can still recall its session.
        closeEditorWindow();
        if (std::shared_ptr<PreviewWindowControlling> preview = previewControllerForCurrentCapture())
            preview->show(capture);
        return;
    }
}

std::shared_ptr<PreviewWindowControlling> ZentropeApplication::previewControllerForCurrentCapture() {
    if (!previewController_) {
        if (!services_.makePreview) return nullptr;
        previewController_ = services_.makePreview();
        if (!previewController_) return nullptr;
    }
    QPointer<ZentropeApplication> self(this);
    // Edit either returns to the existing editor session or opens a new document. A missing
    // recalled image is tested first, so that two absent images do not count as a match; in that
    // case openEditor runs, with its question about unsaved marks.
    previewController_->onEdit = [self](const ActiveCapture& capture) {
        if (!self) return;
        // Looked up when Edit is chosen, since the editor may be built after this callback is set.
        const std::shared_ptr<EditorWindowControlling>& editor = self->editorController_;
        // The preview shows the editor's own result: bring that session back as it was.
        if (editor && editor->recalledOutputImage() && editor->recalledOutputImage() == capture.image()) {
            self->closePreviewWindow();
            editor->reopen();
            return;
        }
        self->openEditor(capture);
    };
    previewController_->isUnscanned = [self](const ActiveCapture& capture) { return self && self->isUnscanned(capture); };
    // The preview asks mayRelease, which first has to find out whether the capture is unscanned;
    // the editor's callback goes to mayReleaseUnscanned directly.
    previewController_->mayRelease = [self](const ActiveCapture& capture) { return self && self->mayRelease(capture); };
    configureWorkflowMenu(*previewController_);
    return previewController_;
}

void ZentropeApplication::showPreview() {
    const std::optional<ActiveCapture>& current = activeCaptureStore_.current();
    if (!current) return;
    // Stays empty when there is no editor or it has no edit of this capture; the stored capture is
    // then shown. Otherwise the preview shows the edited image, while the store keeps its own.
    std::optional<ActiveCapture> edited;
    if (editorController_) {
        editorController_->close();
        edited = editorController_->recalledEdit(*current);
    }
    if (std::shared_ptr<PreviewWindowControlling> preview = previewControllerForCurrentCapture())
        preview->show(edited.value_or(*current));
}

void ZentropeApplication::configureStepGuides(HandoffBoardControlling& board) {
    QPointer<ZentropeApplication> self(this);
    // Usage is counted when a guide is exported, not when a board opens.
    board.onGuideExported = [self] {
        if (self) self->countUsage(QStringLiteral("step_guides"));
    };
}

void ZentropeApplication::showUnavailableFeature(const QString& message) {
    platform::Alert alert;
    alert.style = platform::Alert::Style::informational;
    alert.messageText = LF("%1$@ cannot run this action", ZentropeConfiguration::displayName);
    alert.informativeText = message;
    alert.buttons = {L("OK")};
    dialogs().runAlert(alert);
}

// MARK: Helpers

void ZentropeApplication::countUsage(const QString& feature) {
    // Analytics is optional; without it the count is dropped.
    if (services_.analytics) services_.analytics->count(feature);
}

void ZentropeApplication::setActivationPolicy(platform::ActivationPolicy policy) {
    // A function supplied in the services replaces DockPresence entirely, so the two never both
    // act on one change.
    if (services_.setActivationPolicy) {
        services_.setActivationPolicy(policy);
        return;
    }
    DockPresence::setActivationPolicy(policy);
}

void ZentropeApplication::showToast(const QString& text, double duration) {
    if (services_.showToast) {
        services_.showToast(text, duration);
        return;
    }
    PreviewToast::show(text, duration);
}

platform::Dialogs& ZentropeApplication::dialogs() const {
    // Supplied dialogs take the place of the platform's. The alerts in this class should go
    // through here, so that one replacement reaches them.
    return services_.dialogs ? *services_.dialogs : platform::Dialogs::current();
}

QString ZentropeApplication::recognitionLanguage() const {
    // Read afresh at each call, so a language changed in preferences applies from the next
    // recognition on.
    return ZentropePreferencesStore::standard().ocrLanguage();
}

} // namespace zentrope

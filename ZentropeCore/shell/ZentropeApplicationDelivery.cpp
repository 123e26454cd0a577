/*
 * Takes a finished capture from the selection to the place where it shows, and answers a waiting
 * automation request on the way. completeCapture routes it by destination or on to
 * screenAndDeliver, which runs Auto Redact if it is on; deliver makes the result current and
 * stages it, and presentOnSurface picks board, comparison, editor or preview. A capture that could
 * not be scanned is marked through unscannedImage_ before deliver runs, and mayRelease asks about
 * it before it goes out. automationCapture_ holds at most one request, which is taken out of the
 * member before it is answered.
 */
#include "ZentropeApplication.h"

#include "Accessibility.h"
#include "Dialogs.h"
#include "Dispatch.h"
#include "ImagePasteboardWriter.h"
#include "TemporaryCaptureStore.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"
#include "ZentropePermission.h"
#include "ZentropePreferencesStore.h"

#include <QAction>
#include <QBuffer>
#include <QImageWriter>

#include <chrono>

ZENTROPE_LOGGING_CATEGORY(lcCapture, "capture")

namespace zentrope {

namespace {

// The plain image for a capture whose PNG could not be made: a TIFF, which needs no PNG encoder.
std::optional<QByteArray> tiffData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // Qt writes TIFF through an image format plugin. Where that is absent the write fails, and the
    // empty result leads copyCaptureToClipboard to its failure toast.
    if (!writer.write(image)) return std::nullopt;
    return bytes;
}

} // namespace

void ZentropeApplication::completeCapture(const CaptureResult& result, const CaptureContext& context) {
    // Copied before the capture actions are enabled again, so the routing below does not depend on
    // what that call does to the member.
    const std::optional<CaptureDestination> destination = pendingCaptureDestination_;
    setCaptureActionsEnabled(true);

    if (!result) {
        // The inner error is optional: when it is empty the person cancelled. A cancelled capture
        // shows no alert, and a waiting automation request hears that it was cancelled.
        const std::optional<CaptureError>& error = result.error().error();
        if (destination) {
            if (error) showCaptureError(*error);
            return;
        }
        if (!error) {
            failAutomationCapture(ZentropeAutomationError::cancelled());
            return;
        }
        const QString description = error->localizedDescription();
        qCWarning(lcCapture).noquote() << "Capture failed: " + description;
        // The request is answered before the alert opens, so its caller does not wait until
        // somebody closes the dialog.
        failAutomationCapture(ZentropeAutomationError::failed(description));
        showCaptureError(*error);
        return;
    }

    const ActiveCapture& capture = *result;
    if (destination) {
        // Each case hands the capture over and returns. The steps below, which remember the area,
        // screen the capture and make it current, are for captures without a destination.
        switch (*destination) {
        case CaptureDestination::privateHandoff: showPrivateHandoff(capture); return;
        case CaptureDestination::composition: appendImportedImage(capture); return;
        case CaptureDestination::table: copyTable(capture); return;
        case CaptureDestination::code: copyCode(capture); return;
        }
        return;
    }

    // From here on cancelAutomationCapture leaves the request alone, and
    // supersedeAutomationCapture may answer it if an import takes the capture's place.
    if (automationCapture_) automationCapture_->markCaptured();
    if (context.captureMode == CaptureMode::scrolling) countUsage(QStringLiteral("scrolling"));
    if (context.areaSelection) {
        // Remembered only after a successful capture, so a cancelled or failed attempt keeps the
        // previous area for the repeat command.
        lastAreaSelection_ = context.areaSelection;
        if (repeatAreaMenuItem_) repeatAreaMenuItem_->setEnabled(true);
    }
    screenAndDeliver(capture, context.startedAt, context.captureMode);
}

void ZentropeApplication::screenAndDeliver(const ActiveCapture& capture, std::optional<double> startedAt,
                                           CaptureMode captureMode) {
    // A scan still running belongs to an older capture. It is cancelled and its panel closed
    // before this one starts, also when Scan Again leads here from mayReleaseUnscanned.
    cancelAutoRedactScan();
    const ZentropePreferencesStore preferences = ZentropePreferencesStore::standard();
    if (!preferences.autoRedactEnabled()) {
        // With Auto Redact off no scan is owed, so the capture may go to the clipboard.
        deliver(capture, startedAt, captureMode, true);
        return;
    }
    // Auto Redact is asked for but cannot scan here: never pass the unscreened capture on.
    if (!services_.autoRedact) {
        withholdUnscannedCapture(capture, startedAt, captureMode);
        return;
    }
    const PrivateHandoffDetection detection = preferences.privateHandoffDetection();
    // Read once and carried through the scan, so the redacted copy and the marks in the editor
    // share one style even if the preference changes meanwhile.
    const RedactionStyle style = preferences.redactionStyle();
    autoRedactProgressController_ = services_.autoRedact->makeProgressPanel();
    if (autoRedactProgressController_) autoRedactProgressController_->show();

    QPointer<ZentropeApplication> self(this);
    services_.autoRedact->scan(
        capture.image(), recognitionLanguage(), detection,
        [self, capture, startedAt, captureMode, style](AutoRedactService::ScanResult findings) {
            if (!self) return;
            // The panel goes before the outcome is looked at, since each branch below may show a
            // toast or a window of its own.
            if (self->autoRedactProgressController_) {
                self->autoRedactProgressController_->close();
                self->autoRedactProgressController_.reset();
            }
            // Later scans find the recogniser ready for the language and face setting of now.
            self->prepareAutoRedact();
            // Three outcomes follow. A failed scan withholds the capture, an empty list of
            // findings delivers it unchanged as scanned, and findings lead to a redacted copy.
            if (!findings) {
                qCWarning(lcCapture).noquote() << "Auto Redact scan failed: " + findings.error();
                self->withholdUnscannedCapture(capture, startedAt, captureMode, findings.error());
                return;
            }
            if (findings->empty()) {
                self->deliver(capture, startedAt, captureMode, true);
                return;
            }
            std::optional<ActiveCapture> redacted = self->services_.autoRedact->redactedCapture(capture, *findings, style);
            // The scan found something but no redacted copy could be made, so the capture is
            // withheld just as if the scan had failed.
            if (!redacted) {
                self->withholdUnscannedCapture(capture, startedAt, captureMode);
                return;
            }
            // The redacted copy becomes the current capture and goes to the clipboard, while the
            // original travels with the findings so that the editor can show them as marks on it.
            self->deliver(*redacted, startedAt, captureMode, true, AutoRedactEditorSource{capture, *findings, style});
            self->countUsage(QStringLiteral("auto_redact"));
            self->showToast(LF("Sensitive items redacted: %1$ld", findings->size()), 2.5);
        });
}

void ZentropeApplication::withholdUnscannedCapture(const ActiveCapture& capture, std::optional<double> startedAt,
                                                   CaptureMode captureMode, const QString& reason) {
    // Must be set before deliver, which asks isUnscanned to decide between staging the capture and
    // keeping it in memory. The false passed to deliver also stops it from clearing this mark.
    unscannedImage_ = capture.image();
    unscannedReason_ = reason;
    deliver(capture, startedAt, captureMode, false);
    // The reason names what the user can change, such as a custom rule that takes too long.
    if (reason.isEmpty()) showToast(L("Auto Redact could not scan this capture. Nothing was copied."), 3);
    else showToast(LF("Nothing was copied: %1$@", reason), 5);
}

// Finds the unscanned capture behind an image, whether it is that capture itself or the editor's
// output made from it. Images are compared by pointer, not by pixels, so a new image of the same
// content matches only through the editor.
std::optional<ActiveCapture> ZentropeApplication::unscannedOrigin(const ActiveCapture& capture) const {
    // Without this test a capture with no image would equal an empty unscannedImage_ and count as
    // unscanned.
    if (!capture.image()) return std::nullopt;
    if (capture.image() == unscannedImage_) return capture;
    // The editor hands its result out as a new image, which carries its document's mark.
    if (editorController_ && capture.image() == editorController_->recalledOutputImage())
        return editorController_->unscannedCapture();
    return std::nullopt;
}

bool ZentropeApplication::isUnscanned(const ActiveCapture& capture) const { return unscannedOrigin(capture).has_value(); }

// Differs from isUnscanned once the person has agreed: after Use Unscanned Capture the capture is
// still unscanned but no longer withheld. The release is tied to the origin's image, so it covers
// edits of that capture and no other capture.
bool ZentropeApplication::isWithheld(const ActiveCapture& capture) const {
    const std::optional<ActiveCapture> origin = unscannedOrigin(capture);
    return origin && releasedUnscannedImage_.lock() != origin->image();
}

// More than a query: for an unscanned capture it may open a dialog and even start a new scan.
// Callers therefore put it after their cheap checks and drop their action on false.
bool ZentropeApplication::mayRelease(const ActiveCapture& capture) {
    const std::optional<ActiveCapture> origin = unscannedOrigin(capture);
    return !origin || mayReleaseUnscanned(*origin);
}

// The capture is taken by value: while the question is open, another capture may become
// current, and the answer must go to the one it was asked for.
bool ZentropeApplication::mayReleaseUnscanned(ActiveCapture capture) {
    // An earlier consent for this same image still holds, so copying and then pinning it asks
    // once.
    if (releasedUnscannedImage_.lock() == capture.image()) return true;
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = L("This capture was not scanned");
    alert.informativeText =
        L("Auto Redact could not scan it, so private details such as e-mail addresses or keys may be readable in it.");
    // Return scans again and Escape cancels: neither lets the capture out.
    alert.buttons = {L("Scan Again"), L("Use Unscanned Capture"), L("Cancel")};
    switch (dialogs().runAlert(alert)) {
    case 0:
        // The new scan delivers by its own path, so the action that asked is given up with false.
        // No start time is passed, since the latency would otherwise include the time the dialog
        // stood open.
        screenAndDeliver(capture, std::nullopt, activeCaptureMode_);
        return false;
    case 1:
        // Held weakly, so the consent does not keep the image in memory.
        releasedUnscannedImage_ = capture.image();
        return true;
    default:
        return false;
    }
}

// Makes the capture current and then takes one of three ways: an unscanned capture shows without
// being staged, one nobody waits for shows at once while it is staged, and one with a waiting
// request shows only after staging succeeded.
void ZentropeApplication::deliver(const ActiveCapture& capture, std::optional<double> startedAt, CaptureMode captureMode,
                                  bool copiesToClipboard, std::optional<AutoRedactEditorSource> editorSource) {
    // Taken out first, so no other path can answer the same request, whichever branch is used
    // below.
    std::shared_ptr<AutomationCaptureRequest> request = takeAutomationCapture();
    // A comparison base serves one delivery. Emptying the member keeps the next capture from being
    // compared with it.
    std::optional<ActiveCapture> base = std::exchange(comparisonBase_, std::nullopt);
    activeCaptureMode_ = captureMode;
    activeCaptureStore_.setCurrent(capture);
    // Only a withheld capture goes uncopied; any other was scanned or needs no scan.
    if (copiesToClipboard) unscannedImage_.reset();
    // Must come before editorSource is moved into delivery below. An ordinary capture clears the
    // member, so outgoingCapture does not look for an older original.
    editorOriginal_ = editorSource ? std::optional(editorSource->capture) : std::nullopt;
    updatePinToScreenMenuItem();

    Delivery delivery{capture, copiesToClipboard, std::move(editorSource), std::move(base), startedAt};
    if (isUnscanned(capture)) {
        // Kept in memory only: a relaunch would bring it back without its mark.
        TemporaryCaptureStore::discardActiveCapture();
        // The caller gets a failure with the scan's reason, yet the person still sees the capture
        // through presentAfterDelivery.
        if (request) request->finish(std::unexpected(ZentropeAutomationError::unscanned(unscannedReason_)));
        presentAfterDelivery(delivery);
        return;
    }
    if (!request) {
        TemporaryCaptureStore::stageActiveCapture(capture, [](TemporaryCaptureStore::Staged) {});
        presentAfterDelivery(delivery);
        return;
    }
    // Written and synced off the main thread. A waiting automation caller hears back once the
    // file is safely on disk, and only then does the capture show; a capture that could not be
    // kept is the caller's failure and shows nowhere.
    QPointer<ZentropeApplication> self(this);
    // The closure holds the request and a copy of the delivery, so the caller is answered even if
    // the application object is gone. Only the steps that touch self depend on stillCurrent.
    TemporaryCaptureStore::stageActiveCapture(capture, [self, request, delivery](TemporaryCaptureStore::Staged staged) {
        const bool stillCurrent = self && self->activeCaptureStore_.current() == delivery.capture;
        if (!staged) {
            request->finish(std::unexpected(ZentropeAutomationError::notStaged(staged.error())));
            if (!stillCurrent) return;
            // Reached only while this capture is still current, so a newer one is never cleared by
            // the failure of an older.
            self->activeCaptureStore_.setCurrent(std::nullopt);
            self->updatePinToScreenMenuItem();
            return;
        }
        // Sent even when another capture has become current, because this one's file was written;
        // just the showing is skipped then.
        request->captureDelivered(delivery.capture, delivery.copiesToClipboard);
        if (stillCurrent) self->presentAfterDelivery(delivery);
    });
}

void ZentropeApplication::presentAfterDelivery(const Delivery& delivery) {
    presentOnSurface(delivery);
    // Measured after the surface was presented, on the uptime clock that startedAt must share. A
    // start at 100.0 and a present reading of 100.25 log 0.250s. Rescans carry no start time and
    // log nothing.
    if (delivery.startedAt)
        qCInfo(lcCapture).noquote() << QString::asprintf("Capture handoff latency: %.3fs",
                                                         systemUptime() - *delivery.startedAt);
}

void ZentropeApplication::presentOnSurface(const Delivery& delivery) {
    const ActiveCapture& capture = delivery.capture;
    // A board that accepts the capture ends the delivery: nothing goes to the clipboard and no
    // preview or editor opens.
    if (deliverToHandoffBoard(capture)) return;
    if (delivery.copiesToClipboard) copyCaptureToClipboard(capture);
    // An unscanned capture shows in the Tiny Preview, marked, where each way out asks first.
    if (isUnscanned(capture)) {
        presentPostCaptureSurface(capture, PostCaptureSurface::tinyPreview);
        return;
    }
    QPointer<ZentropeApplication> self(this);
    // Kept as a closure so that it can run here or be handed to compare. It copies the capture,
    // the mode and the editor source, and so does not rely on delivery or activeCaptureMode_
    // staying as they are.
    auto present = [self, capture, captureMode = activeCaptureMode_, editorSource = delivery.editorSource] {
        if (!self) return;
        // An Auto Redact result opens as the original with its findings as marks; other captures
        // go to the surface chosen from the capture mode and the setting.
        if (editorSource) {
            self->openEditor(editorSource->capture, editorSource->redactions, {}, editorSource->redactionStyle);
            return;
        }
        self->presentPostCaptureSurface(capture, postCaptureSurface(captureMode, currentPostCaptureSurface()));
    };
    if (delivery.comparisonBase)
        compare(capture, *delivery.comparisonBase, delivery.editorSource, present);
    else
        present();
}

bool ZentropeApplication::deliverToHandoffBoard(const ActiveCapture& capture) {
    // A copy of the pointer keeps the board alive while mayRelease waits for an answer, even if
    // the board is dismissed in that time.
    const std::shared_ptr<HandoffBoardControlling> board = handoffBoardController_;
    // The order matters: the question is asked only if a collecting board exists, and add runs
    // last because it changes the board. On false the caller goes on with the usual delivery.
    if (!handoffBoardCollecting_ || !board || !mayRelease(capture) || !board->add(capture)) return false;
    // If the maximum is 6, the fifth card just refreshes the view and the sixth ends collecting,
    // so the next capture takes the usual way.
    if (board->cardCount() >= HandoffBoardControlling::maximumCards)
        board->setCollecting(false);
    else
        board->refreshBoardView();
    // The editor stays: it may hold marks the person has not copied or saved yet.
    closePreviewWindow();
    board->showBoard();
    // Read back from the board instead of assumed, so the menu text agrees with the state the
    // board is really in.
    handoffBoardCollecting_ = board->isCollecting();
    updateHandoffBoardMenuItem();
    return true;
}

// Offers the PNG when the capture has one and falls back to TIFF otherwise. Success is silent;
// only a failure shows a toast.
void ZentropeApplication::copyCaptureToClipboard(const ActiveCapture& capture) {
    bool copied = false;
    if (capture.pngData())
        copied = ImagePasteboardWriter::copy(*capture.pngData());
    else if (std::optional<QByteArray> tiff = tiffData(*capture.image()))
        copied = platform::Clipboard::general().replaceContents(
            {platform::ClipboardItem(platform::ClipboardType::tiff, std::move(*tiff))});
    if (!copied) showToast(L("Could not copy capture"), 1.6);
}

void ZentropeApplication::showCaptureError(const CaptureError& error) {
    // The desktops have no settings page to open for a permission. The one that Zentrope can
    // grant itself is the assistive technologies switch, set only by the button below;
    // screen capture needs another session, which no button can give.
    const bool offersAssistiveTechnologies = error.kind() == CaptureError::Kind::accessibilityPermissionMissing;

    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = LF("%1$@ could not complete the capture", ZentropeConfiguration::displayName);
    alert.informativeText = error.localizedDescription();
    alert.buttons = {L("OK")};
    if (offersAssistiveTechnologies) alert.buttons.append(L("Turn On Assistive Technologies"));
    // The result is the index of the button, so 1 means the second one, which exists only when it
    // was appended above.
    if (dialogs().runAlert(alert) == 1 && offersAssistiveTechnologies) turnOnAssistiveTechnologies();
}

void ZentropeApplication::turnOnAssistiveTechnologies() {
    // The switch is a request to the desktop's accessibility bus; what the bus then says is the answer.
    const std::shared_ptr<platform::Accessibility> accessibility = platform::Accessibility::shared();
    // This call makes the request and its result is ignored; the next one passes false to ask for
    // the state alone, and that answer picks the message.
    accessibility->isTrusted(true);
    const bool on = accessibility->isTrusted(false);
    platform::Alert alert;
    alert.style = on ? platform::Alert::Style::informational : platform::Alert::Style::warning;
    alert.messageText = on ? L("Assistive technologies are on") : L("Assistive technologies could not be turned on");
    alert.informativeText =
        on ? L("Applications that were already running take part only after they are restarted. Until then, and in "
               "terminals, Scrolling capture scrolls the window under the pointer.")
           : L("The desktop's accessibility service did not answer. Scrolling capture still scrolls the window under the "
               "pointer with the mouse wheel.");
    alert.buttons = {L("OK")};
    dialogs().runAlert(alert);
}

// Does nothing while Auto Redact is off or has no service, so nothing is prepared that will not be
// used.
void ZentropeApplication::prepareAutoRedact() {
    const ZentropePreferencesStore preferences = ZentropePreferencesStore::standard();
    if (!preferences.autoRedactEnabled() || !services_.autoRedact) return;
    services_.autoRedact->prepare(recognitionLanguage(), preferences.privateHandoffDetection().detectsFaces);
}

// Can be called with no scan running. It does not answer an automation request whose capture was
// being scanned: a caller that replaces the capture must do that, as openImportedImage does.
void ZentropeApplication::cancelAutoRedactScan() {
    if (services_.autoRedact) services_.autoRedact->cancel();
    if (autoRedactProgressController_) autoRedactProgressController_->close();
    autoRedactProgressController_.reset();
}

// MARK: Automation capture entry

void ZentropeApplication::startAutomationCapture(ZentropeAutomationCaptureType type, bool recordsShortcutsUse,
                                                 AutomationCaptureRequest::Completion completion) {
    // One request at a time, and none during another capture. The refused caller is answered at
    // once and the running request stays untouched.
    if (automationCapture_ || !captureActionsEnabled_) {
        completion(std::unexpected(ZentropeAutomationError::busy()));
        return;
    }
    QPointer<ZentropeApplication> self(this);
    // Stored before the capture starts, because completeCapture and the failure paths look for the
    // request in this member. The wrapper counts usage only for a successful result, then passes
    // the result on.
    automationCapture_ = std::make_shared<AutomationCaptureRequest>(
        [self, recordsShortcutsUse, completion = std::move(completion)](AutomationCaptureRequest::Result result) {
            if (result && recordsShortcutsUse && self) self->countUsage(QStringLiteral("shortcuts"));
            completion(std::move(result));
        });
    switch (type) {
    case ZentropeAutomationCaptureType::area: captureArea(); return;
    case ZentropeAutomationCaptureType::window: captureWindow(); return;
    case ZentropeAutomationCaptureType::fullDisplay: captureFullDisplay(); return;
    }
}

void ZentropeApplication::cancelAutomationCapture() {
    // Once the image has been captured there is no selection left to cancel, and the delivery
    // answers the request.
    if (!automationCapture_ || automationCapture_->isCaptured()) return;
    // The overlay's own completion re-enables capture actions and answers the request.
    if (areaSelectionController_) areaSelectionController_->cancel();
    if (windowSelectionController_) windowSelectionController_->cancel();
}

// The request leaves the member before it is finished, so a completion that asks for another
// capture does not find the old one still in the way. Without a request nothing happens.
void ZentropeApplication::failAutomationCapture(const ZentropeAutomationError& error) {
    if (std::shared_ptr<AutomationCaptureRequest> request = takeAutomationCapture())
        request->finish(std::unexpected(error));
}

// Answers only a request whose image was already taken. One still in its selection is left for
// completeCapture to answer.
void ZentropeApplication::supersedeAutomationCapture() {
    if (automationCapture_ && automationCapture_->isCaptured()) failAutomationCapture(ZentropeAutomationError::superseded());
}

// Empties the member as it returns the request, so a second caller gets null and cannot answer it
// again.
std::shared_ptr<AutomationCaptureRequest> ZentropeApplication::takeAutomationCapture() {
    return std::exchange(automationCapture_, nullptr);
}

} // namespace zentrope

/*
 * Carries out menu commands: it sends the current capture out as a PDF, a pin or a board card,
 * opens a private review, reads tables or code from an area, and imports images. outgoingCapture
 * picks what leaves, while mayRelease is asked about the capture in activeCaptureStore_ and can
 * stop the command. Table and code commands record a destination and start an area capture;
 * copyTable and copyCode run when it completes. Imports prepare on the main thread, decode on the
 * pool and come back through finishImport, which opens the image or appends it to the editor's
 * composition.
 */
#include "ZentropeApplication.h"

#include "Clipboard.h"
#include "Dialogs.h"
#include "Dispatch.h"
#include "PDFClipboardExport.h"
#include "PreviewToast.h"
#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QAction>

namespace zentrope {

namespace {

// Stays the plain lookup text: importImage and requireComposition pass it through L() at the
// moment they show it.
const char* const compositionRefusal = "Open an image or capture in the Editor before adding to a composition.";

// Gives deliverTable and deliverCode one wording for a failed read; the reader's own description
// fills the placeholder.
QString readingFailure(const QString& description) {
    return LF("Zentrope could not read this area: %1$@", description);
}

} // namespace

// MARK: PDF copy and pin

std::optional<ActiveCapture> ZentropeApplication::outgoingCapture() {
    const std::optional<ActiveCapture>& current = activeCaptureStore_.current();
    // Without an editor session there are no edits to recall, so the store's capture goes out as
    // it is. An empty store also returns here, which is why callers may dereference current() once
    // they hold a result.
    if (!current || !editorController_ || !editorController_->hasSession()) return current;
    // The editor holds the capture itself, or the original of an Auto Redact copy with the
    // findings as its first marks; either way what it shows is what leaves.
    if (std::optional<ActiveCapture> edited = editorController_->recalledEdit(*current)) return edited;
    // After Auto Redact the store holds the redacted copy while the editor was opened on the
    // original, so a lookup by the stored capture can miss and the original is tried next. If both
    // miss, the stored redacted copy goes out, not the original.
    if (editorOriginal_)
        if (std::optional<ActiveCapture> edited = editorController_->recalledEdit(*editorOriginal_)) return edited;
    return current;
}

void ZentropeApplication::copyActiveCaptureAsPDF() {
    const std::optional<ActiveCapture> outgoing = outgoingCapture();
    if (!outgoing) {
        showToast(L("Nothing to copy"), 1.1);
        return;
    }
    // The question concerns the stored capture, but outgoing was fixed before it. If another
    // capture becomes current while the dialog is open, the PDF is still made from the one the
    // command began with.
    if (!mayRelease(*activeCaptureStore_.current())) return;
    // The editor hears that its result left only after the copy succeeded, so a failed copy is not
    // reported to it as delivered.
    if (PDFClipboardExport::copyAndNotify(*outgoing->image(), outgoing->scale()) && editorController_)
        editorController_->recalledEditLeft(outgoing->image());
}

void ZentropeApplication::updateCopyAsPDFMenuItem() {
    if (copyAsPDFMenuItem_) copyAsPDFMenuItem_->setEnabled(activeCaptureStore_.current().has_value());
}

// To be called after each change of the current capture, as deliver, openImportedImage and the
// failed staging paths do; otherwise the entry would stay enabled with an empty store, or disabled
// with a capture in it.
void ZentropeApplication::updatePinToScreenMenuItem() {
    if (!pinToScreenMenuItem_) return;
    const QString title = L("Pin to Screen");
    pinToScreenMenuItem_->setText(title);
    pinToScreenMenuItem_->setToolTip(title);
    pinToScreenMenuItem_->setIcon(menuIcon(QStringLiteral("pin"), title));
    pinToScreenMenuItem_->setEnabled(activeCaptureStore_.current().has_value());
}

void ZentropeApplication::pinActiveCapture() {
    const std::optional<ActiveCapture> outgoing = outgoingCapture();
    // mayRelease comes last because it can open a dialog: nobody is asked about a capture that
    // could not be pinned anyway.
    if (!outgoing || !services_.pins || !mayRelease(*activeCaptureStore_.current())) return;
    QWidget* source = nullptr;
    // When both windows are visible the preview wins. With neither visible, source stays null and
    // the pin is made without a source window.
    if (previewController_ && previewController_->isVisible())
        source = previewController_->window();
    else if (editorController_ && editorController_->isVisible())
        source = editorController_->window();
    // A refused pin ends here, so it is neither counted as usage nor reported to the editor.
    if (!services_.pins->pin(outgoing->image(), outgoing->scale(), source)) return;
    countUsage(QStringLiteral("pin_to_screen"));
    if (editorController_) editorController_->recalledEditLeft(outgoing->image());
}

// MARK: Handoff Board

void ZentropeApplication::showHandoffBoard() {
    // A board that already exists is only brought up again. The current capture is not added to
    // it; new cards arrive through deliverToHandoffBoard.
    if (handoffBoardController_) {
        handoffBoardController_->showBoard();
        return;
    }
    if (!services_.makeHandoffBoard) return;
    std::shared_ptr<HandoffBoardControlling> board = services_.makeHandoffBoard();
    if (!board) return;
    // The board starts empty when the person keeps an unscanned capture in.
    if (const std::optional<ActiveCapture> outgoing = outgoingCapture(); outgoing && mayRelease(*activeCaptureStore_.current()))
        board->add(*outgoing);
    // Runs after the first card, if any, is in and before the callbacks below are attached. The
    // collecting state is therefore worked out by hand further down instead of arriving through
    // onCollectingChanged.
    configureStepGuides(*board);

    QPointer<ZentropeApplication> self(this);
    // The board stores these callbacks itself, so a strong pointer to it inside one of them would
    // form a cycle and keep the board alive for good. The QPointer likewise turns null when the
    // application object goes.
    std::weak_ptr<HandoffBoardControlling> weakBoard = board;
    board->onCollectingChanged = [self](bool collecting) {
        if (!self) return;
        self->handoffBoardCollecting_ = collecting;
        self->updateHandoffBoardMenuItem();
    };
    board->onExport = [self] {
        if (self) self->countUsage(QStringLiteral("handoff_board"));
    };
    // Serves discard and delivery alike. The pointer and the flag are cleared before the two
    // updates, because updateHandoffBoardMenuItem reads both to choose its text.
    auto dismissed = [self, weakBoard] {
        // A newer board that replaced this one stays registered.
        if (!self || weakBoard.lock() != self->handoffBoardController_) return;
        self->handoffBoardController_.reset();
        self->handoffBoardCollecting_ = false;
        self->updateHandoffBoardMenuItem();
        self->updateDockPresence();
    };
    board->onDiscard = dismissed;
    board->onDelivered = dismissed;

    handoffBoardController_ = board;
    // A new board with no card or one card collects as long as that count is below maximumCards.
    // deliverToHandoffBoard tests this flag first, so while it is false new captures go past the
    // board.
    handoffBoardCollecting_ = board->cardCount() < HandoffBoardControlling::maximumCards;
    updateHandoffBoardMenuItem();
    updateDockPresence();
    board->showBoard();
}

// Picks one of three texts: no board, a board still collecting, or a board that takes no more
// cards. The order matters, since the collecting text calls cardCount() on a controller that the
// first test has shown to exist. With three cards in, the first number reads 3.
void ZentropeApplication::updateHandoffBoardMenuItem() {
    if (!handoffBoardMenuItem_) return;
    if (!handoffBoardController_) {
        handoffBoardMenuItem_->setText(L("Start Handoff Board"));
        handoffBoardMenuItem_->setToolTip(L("Collect 2–6 captures into one local PNG"));
    } else if (handoffBoardCollecting_) {
        handoffBoardMenuItem_->setText(
            LF("Show Handoff Board (%1$ld/%2$ld)", handoffBoardController_->cardCount(), HandoffBoardControlling::maximumCards));
        handoffBoardMenuItem_->setToolTip(L("New captures are being added to the Handoff Board"));
    } else {
        handoffBoardMenuItem_->setText(L("Show Handoff Board"));
        handoffBoardMenuItem_->setToolTip(L("Show the current Handoff Board"));
    }
}

// MARK: Private Handoff

void ZentropeApplication::showPrivateHandoff(const ActiveCapture& capture) {
    // An earlier review is closed while it is still registered, so if its onClose fires now it
    // matches privateHandoffController_ and clears it. The preview and editor windows then close
    // before the factory is asked for a review, whatever it returns.
    if (privateHandoffController_) privateHandoffController_->close();
    closePreviewWindow();
    closeEditorWindow();
    if (!services_.makePrivateHandoff) return;
    const ZentropePreferencesStore preferences = ZentropePreferencesStore::standard();
    std::shared_ptr<PrivateHandoffReviewing> review =
        services_.makePrivateHandoff(capture, preferences.privateHandoffDetection(), preferences.redactionStyle());
    if (!review) return;
    QPointer<ZentropeApplication> self(this);
    std::weak_ptr<PrivateHandoffReviewing> weakReview = review;
    // Only the registered review may clear the member. If an older review reports its closing
    // after a newer one took its place, the pointers differ and the newer one stays. The weak
    // pointer keeps the review from owning itself through its own callback.
    review->onClose = [self, weakReview] {
        if (!self || weakReview.lock() != self->privateHandoffController_) return;
        self->privateHandoffController_.reset();
        self->updateDockPresence();
    };
    privateHandoffController_ = review;
    updateDockPresence();
    review->showReview();
}

// MARK: Table and code

void ZentropeApplication::captureTable() {
    // Checked before the destination is written, so a capture already under way keeps the
    // destination it was started with.
    if (!captureActionsEnabled_) return;
    // Set before captureArea, because completeCapture reads it to route the finished capture to
    // copyTable instead of screening and showing it.
    pendingCaptureDestination_ = CaptureDestination::table;
    captureArea();
}

void ZentropeApplication::captureCode() {
    if (!captureActionsEnabled_) return;
    // Same order as in captureTable: the destination must be in place before the capture starts,
    // and completeCapture then calls copyCode.
    pendingCaptureDestination_ = CaptureDestination::code;
    captureArea();
}

void ZentropeApplication::updateCopyTableMenuItem() {
    if (!copyTableMenuItem_) return;
    copyTableMenuItem_->setText(L("Copy Table from Area"));
    copyTableMenuItem_->setToolTip(L("Copy Table from Area"));
}

void ZentropeApplication::updateCopyCodeMenuItem() {
    if (!copyCodeMenuItem_) return;
    copyCodeMenuItem_->setText(L("Copy Code from Area"));
    copyCodeMenuItem_->setToolTip(L("Copy Code from Area"));
}

// Turns a reading into a message and a flag that says whether the clipboard was written. The
// result has three states: an error, a successful read that found nothing, and a table. The first
// two return before the clipboard is touched. A table of 3 rows and 4 columns reports "Copied a 3
// × 4 table".
ZentropeApplication::ReadingOutcome ZentropeApplication::deliverTable(const TableReader::Result& result,
                                                                      platform::Clipboard& clipboard) {
    if (!result) return {readingFailure(result.error().description), false};
    // The outer test covered failure; this one covers a read that worked but holds no table. Both
    // must pass before the double dereference below.
    if (!*result) return {L("No text found in the selected area. Nothing was copied."), false};
    const ExtractedTable& table = **result;
    if (!table.write(clipboard)) return {L("Zentrope could not copy the table."), false};
    return {LF("Copied a %1$ld × %2$ld table", table.rowCount(), table.columnCount()), true};
}

// Takes the same steps as deliverTable, with the error text coming from CodeReader and the line
// count in the success message. copied is true only after write succeeded, and copyCode counts
// usage by it.
ZentropeApplication::ReadingOutcome ZentropeApplication::deliverCode(const CodeReader::Result& result,
                                                                     platform::Clipboard& clipboard) {
    if (!result) return {readingFailure(CodeReader::localizedDescription(result.error())), false};
    if (!*result) return {L("No text found in the selected area. Nothing was copied."), false};
    const ExtractedCode& code = **result;
    if (!code.write(clipboard)) return {L("Zentrope could not copy the code."), false};
    return {LF("Lines of code copied: %1$ld", code.lineCount()), true};
}

// Works on the capture it is given and never makes it the current one, so reading a table leaves
// the stored capture and its menu entries alone.
void ZentropeApplication::copyTable(const ActiveCapture& capture) {
    showToast(L("Reading the table…"), 1.5);
    QPointer<ZentropeApplication> self(this);
    // The toast still shows when the application object is gone.
    auto toast = services_.showToast;
    // self guards only the usage count. The clipboard is written and the outcome shown even if the
    // application object has gone, which is why the toast function was copied out of services_
    // beforehand.
    TableReader::read(capture.image(), recognitionLanguage(), [self, toast](TableReader::Result result) {
        const ReadingOutcome outcome = deliverTable(result, platform::Clipboard::general());
        if (outcome.copied && self) self->countUsage(QStringLiteral("copy_table"));
        // Failures stay up for 3 seconds and successes for 2, since a failure has more to read.
        const double duration = outcome.copied ? 2 : 3;
        // The cast to void gives both arms of the conditional the same type. PreviewToast is the
        // fallback when no toast service was set.
        toast ? toast(outcome.message, duration) : void(PreviewToast::show(outcome.message, duration));
    });
}

// Follows copyTable step by step with CodeReader, including the copied toast function and the
// usage count on success only.
void ZentropeApplication::copyCode(const ActiveCapture& capture) {
    showToast(L("Reading the code…"), 1.5);
    QPointer<ZentropeApplication> self(this);
    auto toast = services_.showToast;
    CodeReader::read(capture.image(), recognitionLanguage(), [self, toast](CodeReader::Result result) {
        const ReadingOutcome outcome = deliverCode(result, platform::Clipboard::general());
        if (outcome.copied && self) self->countUsage(QStringLiteral("copy_code"));
        const double duration = outcome.copied ? 2 : 3;
        toast ? toast(outcome.message, duration) : void(PreviewToast::show(outcome.message, duration));
    });
}

// MARK: Imports and composition

void ZentropeApplication::openImageFile() {
    importImageFile(false);
}

void ZentropeApplication::appendImageFile() {
    importImageFile(true);
}

void ZentropeApplication::importImageFile(bool appending) {
    // This closure runs inside importImage after its checks, so the file dialog does not open for
    // an import that would be refused.
    importImage(appending, [this, appending]() -> std::optional<ImportDecoding> {
        platform::OpenPanel panel;
        panel.title = appending ? L("Add Image to Composition") : L("Open Image");
        panel.nameFilters = {L("Images") + QStringLiteral(" (%1)").arg(ImageImport::filePatterns().join(u' '))};
        const std::optional<QStringList> paths = dialogs().runOpenPanel(panel);
        // A cancelled dialog returns no decoding, which importImage takes as a silent stop, not as
        // an error.
        if (!paths || paths->isEmpty()) return std::nullopt;
        // Only the path is captured, and by value: the load runs on the pool after this closure
        // and its panel are gone.
        return [path = paths->first()] { return ImageImport::load(path); };
    });
}

void ZentropeApplication::openClipboardImage() {
    importClipboardImage(false);
}

void ZentropeApplication::appendClipboardImage() {
    importClipboardImage(true);
}

void ZentropeApplication::importClipboardImage(bool appending) {
    importImage(appending, [] {
        // The clipboard is read here, on the main thread; its data is decoded on the pool.
        return std::optional<ImportDecoding>(
            [items = platform::Clipboard::general().items()] { return ImageImport::load(items); });
    });
}

// Runs each import in three stages: prepare on the calling thread, where dialogs and the clipboard
// may be used, the returned decoding on the pool, then finishImport on the main thread. prepare
// must return something that no longer depends on the user interface.
void ZentropeApplication::importImage(bool appending, const std::function<std::optional<ImportDecoding>()>& prepare) {
    if (!captureActionsEnabled_) return;
    // Refused before prepare runs, so the person does not pick a file only to learn that there is
    // no composition. requireComposition checks again later, because the session can end while the
    // image is decoded.
    if (appending && !(editorController_ && editorController_->hasSession())) {
        showUnavailableFeature(L(compositionRefusal));
        return;
    }
    std::optional<ImportDecoding> decoding = prepare();
    if (!decoding) return;
    QPointer<ZentropeApplication> self(this);
    platform::globalAsync(
        [self, appending, decoding = std::move(*decoding)] {
            ImageImport::Result imported = decoding();
            // finishImport shows alerts and windows, so the result is moved back to the main
            // thread, and self is tested there, just before use.
            platform::mainAsync([self, appending, imported = std::move(imported)] {
                if (self) self->finishImport(appending, imported);
            });
        },
        platform::QualityOfService::userInitiated);
}

void ZentropeApplication::finishImport(bool appending, const ImageImport::Result& imported) {
    // An error is reported even if a capture has begun meanwhile; only a successful import is
    // dropped quietly in that case.
    if (!imported) {
        showWorkflowError(imported.error().message());
        return;
    }
    // A capture that began while the image was decoded keeps the screen.
    if (!captureActionsEnabled_) return;
    // The empty function tells openImportedImage that nobody waits for an answer.
    appending ? appendImportedImage(*imported) : openImportedImage(*imported, {});
}

// Makes the image current and opens it in the editor. Without onOpened the editor opens at once
// and the staging result is ignored; with it, presentStagedImport decides after staging.
void ZentropeApplication::openImportedImage(const ActiveCapture& capture,
                                            std::function<void(std::expected<void, ZentropeAutomationError>)> onOpened) {
    cancelAutoRedactScan();
    // The scan just dropped was screening a captured automation request: it must still hear back.
    supersedeAutomationCapture();
    activeCaptureStore_.setCurrent(capture);
    // Both members describe the capture that was current before. Left in place, editorOriginal_
    // could make outgoingCapture recall an edit of that older original in place of this image.
    unscannedImage_.reset();
    editorOriginal_.reset();
    updatePinToScreenMenuItem();
    const RedactionStyle style = ZentropePreferencesStore::standard().redactionStyle();
    if (!onOpened) {
        TemporaryCaptureStore::stageActiveCapture(capture, [](TemporaryCaptureStore::Staged) {});
        showEditorContent(capture, {}, {}, style);
        return;
    }
    // A caller that waits hears of a failure, and then the image shows nowhere.
    QPointer<ZentropeApplication> self(this);
    // onOpened is called on either branch, so the caller gets an answer even when the application
    // object was destroyed during staging.
    TemporaryCaptureStore::stageActiveCapture(
        capture, [self, capture, style, onOpened = std::move(onOpened)](TemporaryCaptureStore::Staged staged) {
            onOpened(self ? self->presentStagedImport(capture, style, staged)
                          : std::unexpected(ZentropeAutomationError::unavailable()));
        });
}

std::expected<void, ZentropeAutomationError> ZentropeApplication::presentStagedImport(
    const ActiveCapture& capture, RedactionStyle style, const TemporaryCaptureStore::Staged& staged) {
    // Staging takes time, so another capture may have become current. That one must be neither
    // cleared from the store nor covered by this image.
    const bool current = activeCaptureStore_.current() == capture;
    if (!staged) {
        if (current) {
            activeCaptureStore_.setCurrent(std::nullopt);
            updatePinToScreenMenuItem();
        }
        return std::unexpected(ZentropeAutomationError::notStaged(staged.error()));
    }
    // The file was staged, so the caller hears of success, but the editor is left to the newer
    // capture.
    if (!current) return {};
    // Not asked: the caller would wait on a question no one may be there to answer.
    if (editorController_ && editorController_->hasUnsavedMarks()) {
        keepEditorDocument();
        return std::unexpected(ZentropeAutomationError::editorHoldsMarks());
    }
    showEditorContent(capture, {}, {}, style);
    return {};
}

// Reached from finishImport and from completeCapture, so it checks the session itself. The current
// capture stays as it was: the image goes only into the editor's composition.
void ZentropeApplication::appendImportedImage(const ActiveCapture& capture) {
    if (!requireComposition()) return;
    if (std::expected<void, QString> appended = editorController_->appendToComposition(capture); !appended) {
        showWorkflowError(appended.error());
        return;
    }
    // The preview closes only once the image is in; after a failed append it stays where it was.
    closePreviewWindow();
    editorController_->showWindow();
    updateDockPresence();
}

// Tells the person why it refuses, so a caller only has to return on false.
bool ZentropeApplication::requireComposition() {
    if (editorController_ && editorController_->hasSession()) return true;
    showUnavailableFeature(L(compositionRefusal));
    return false;
}

void ZentropeApplication::showWorkflowError(const QString& description) {
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = L("Zentrope could not open or compose this image");
    alert.informativeText = description;
    alert.buttons = {L("OK")};
    dialogs().runAlert(alert);
}

} // namespace zentrope

// The recognition run behind the side panel, and the payment-card copy and save that its card
// rows end in. Requests are numbered; an outcome for an older number is dropped, never cancelled.

#include "EditorWindowController.h"

#include "Clipboard.h"
#include "EditorContentView.h"
#include "EditorWindow.h"
#include "ImagePasteboardWriter.h"
#include "PaymentCardRenderer.h"
#include "RecognitionPanelView.h"
#include "SavedOutputPanel.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

namespace zentrope {

// The panel is put into its loading state before the request goes out, so even an outcome
// delivered at once replaces that state and is not covered by it.
void EditorWindowController::recogniseCurrentCapture() {
    if (!session_) return;
    const ImageRef image = session_->image();
    // The lambda below keeps its own copy of this number: if run 4 starts while run 3 is pending,
    // the member holds 4 and outcome 3 no longer matches.
    const std::int64_t requestID = ++recognitionRequestID_;
    recognitionPanel_->setVisible(true);
    relayoutAfterPanelChange();
    recognitionPanel_->showLoading();
    QPointer<EditorWindowController> self(this);
    auto completion = [self, requestID](std::expected<RecognitionResult, RecognitionError> outcome) {
        if (self) self->recognitionFinished(requestID, std::move(outcome));
    };
    if (environment_.recognise) environment_.recognise(image, recognitionLanguage(), std::move(completion));
    else RecognitionService().recognise(image, recognitionLanguage(), std::move(completion));
}

void EditorWindowController::recognitionFinished(std::int64_t requestID,
                                                 std::expected<RecognitionResult, RecognitionError> outcome) {
    // Tested before the error branch, so a late failure cannot replace a newer run's loading state
    // or result.
    if (requestID != recognitionRequestID_) return;
    if (!outcome) {
        recognitionPanel_->show(outcome.error());
        return;
    }
    // An empty result is still shown in the panel, but does not count as a use.
    if (!outcome->isEmpty()) count(QStringLiteral("recognition"));
    recognitionPanel_->show(*outcome, ZentropePreferencesStore(environment_.defaults).removeOCRLineBreaks());
}

// The picture is drawn from the card's data, not from the session's output, so copying it does not
// call resultLeft: marks on the document stay unsaved and the window stays open.
void EditorWindowController::copyPaymentCard(const PaymentCard& card, bool masked) {
    if (!mayLeave()) return;
    const std::optional<QByteArray> png = PaymentCardRenderer::pngData(card, masked);
    if (!png) {
        toast(L("Could not prepare payment card"));
        return;
    }
    toast(ImagePasteboardWriter::copy(*png, clipboard()) ? L("Payment card copied") : L("Could not copy payment card"));
}

void EditorWindowController::savePaymentCard(const PaymentCard& card, bool masked) {
    if (!mayLeave()) return;
    const ImageRef image = PaymentCardRenderer::render(card, masked);
    // The pointer is tested first because isNull() dereferences it.
    if (!image || image->isNull()) {
        toast(L("Could not prepare payment card"));
        return;
    }
    const QString name = L("Zentrope Payment Card.png");
    const QString failure = L("Zentrope could not save the payment card");
    // The scale is 1, not captureScale_, as the image is rendered and not captured; the success
    // callback is empty because the document itself has not left.
    if (environment_.beginSave) environment_.beginSave(*image, 1, name, failure, window_.get(), {});
    else SavedOutputPanel::begin(*image, 1, name, failure, window_.get());
}

} // namespace zentrope

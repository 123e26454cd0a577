// The ways the edited result leaves the editor: copy, copy as PDF, save, pin, drag and run a
// workflow. Each renders the output afresh; nothing is cached between actions.

#include "EditorWindowController.h"

#include "Clipboard.h"
#include "EditorWindow.h"
#include "ImagePasteboardWriter.h"
#include "PDFClipboardExport.h"
#include "PinnedCaptureStoring.h"
#include "PngEncoding.h"
#include "SavedOutputPanel.h"
#include "ScreenCoordinates.h"
#include "ZentropeLocalisation.h"

#include <QTimer>

namespace zentrope {

namespace {

QString unpreparedText() { return L("Could not prepare image. Try another frame or aspect ratio."); }

} // namespace

bool EditorWindowController::isFramed() const { return session_ && session_->frameConfiguration().usesFrame(); }

void EditorWindowController::copyEditedImage() {
    if (!mayLeave()) return;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    const std::optional<QByteArray> png = output ? encodePNG(*output) : std::nullopt;
    if (!png) {
        toast(unpreparedText());
        return;
    }
    if (!ImagePasteboardWriter::copy(*png, clipboard())) {
        toast(L("Could not copy edited image"));
        return;
    }
    resultLeft(session_->revision());
    if (isFramed()) count(QStringLiteral("share_ready_frames"));
    if (environment_.showImageCopied) environment_.showImageCopied(output->width(), output->height());
    else PDFClipboardExport::showImageCopied(output->width(), output->height());
    closeAfterTurn();
}

void EditorWindowController::copyAsPDF() {
    if (!mayLeave()) return;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    if (!output) {
        toast(unpreparedText());
        return;
    }
    const bool copied = environment_.copyPDF ? environment_.copyPDF(*output, captureScale_)
                                             : PDFClipboardExport::copyAndNotify(*output, captureScale_);
    if (!copied) return;
    resultLeft(session_->revision());
    if (isFramed()) count(QStringLiteral("share_ready_frames"));
    closeAfterTurn();
}

void EditorWindowController::saveEditedImage() {
    if (!mayLeave()) return;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    if (!output) {
        toast(unpreparedText());
        return;
    }
    QPointer<EditorWindowController> self(this);
    auto onSuccess = [self, left = resultLeftLater(), document = documentNumber_] {
        if (!self || self->documentNumber_ != document) return;
        left();
        if (self->isFramed()) self->count(QStringLiteral("share_ready_frames"));
    };
    const QString name = L("Zentrope Edited Capture.png");
    const QString failure = L("Zentrope could not save the edited capture");
    if (environment_.beginSave) environment_.beginSave(*output, captureScale_, name, failure, window_.get(), onSuccess);
    else SavedOutputPanel::begin(*output, captureScale_, name, failure, window_.get(), onSuccess);
}

void EditorWindowController::pinEditedImage() {
    if (!environment_.pins || !mayLeave()) return;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    if (!output) return;
    if (!environment_.pins->pin(output, captureScale_, window_.get())) return;
    resultLeft(session_->revision());
    count(QStringLiteral("pin_to_screen"));
}

std::optional<QByteArray> EditorWindowController::editedPNGDataForDrag() {
    if (!mayLeave()) return std::nullopt;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    return output ? encodePNG(*output) : std::nullopt;
}

void EditorWindowController::runWorkflow(const QUuid& workflow) {
    if (!mayLeave()) return;
    const ImageRef output = session_ ? session_->outputImage() : nullptr;
    if (!output) {
        toast(unpreparedText());
        return;
    }
    const bool framed = isFramed();
    // The marks count as gone only once the run's copy, save or send succeeded: a run whose
    // every output failed leaves them unsaved, so that the next image still asks.
    std::function<void()> left = resultLeftLater();
    const std::optional<Rect> frame = platform::globalRectFromQt(QRectF(window_->frameGeometry()));
    if (framed) count(QStringLiteral("share_ready_frames"));
    QPointer<EditorWindowController> self(this);
    // The window closes first; the workflow is handed over one turn after that, so the shell
    // starts it with the editor already gone.
    QTimer::singleShot(0, this, [self, workflow, output, framed, frame, left] {
        if (!self) return;
        self->window_->close();
        QTimer::singleShot(0, self, [self, workflow, output, framed, frame, left] {
            if (self && self->onRunWorkflow) self->onRunWorkflow(workflow, output, self->captureScale_, framed, frame, left);
        });
    });
}

} // namespace zentrope

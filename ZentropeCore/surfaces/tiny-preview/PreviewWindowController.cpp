#include "PreviewWindowController.h"

#include "ImagePasteboardWriter.h"
#include "PDFClipboardExport.h"
#include "PinnedCaptureStore.h"
#include "PostCaptureSurface.h"
#include "PreviewFrameView.h"
#include "PreviewLinkChip.h"
#include "PreviewToast.h"
#include "PreviewWindow.h"
#include "SavedOutputPanel.h"
#include "ScreenCoordinates.h"
#include "SurfacePositionStore.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace zentrope {

PreviewWindowController::PreviewWindowController()
    : previewView_(new PreviewFrameView), window_(new PreviewWindow(previewView_)) {
    QPointer<PreviewWindowController> self(this);
    auto call = [self](void (PreviewWindowController::*action)()) {
        return [self, action] {
            if (self) (self->*action)();
        };
    };
    previewView_->onClose = call(&PreviewWindowController::closePreview);
    previewView_->onCopy = call(&PreviewWindowController::copy);
    previewView_->onCopyPDF = call(&PreviewWindowController::copyAsPDF);
    previewView_->onSave = call(&PreviewWindowController::save);
    previewView_->onPin = call(&PreviewWindowController::pin);
    previewView_->onEdit = call(&PreviewWindowController::edit);
    previewView_->onDragCompleted = call(&PreviewWindowController::closePreview);
    previewView_->mayDrag = [self] { return self && self->mayLeave(); };
    previewView_->linkChip()->mayUse = [self] { return self && self->mayLeave(); };
    previewView_->setOnRunWorkflow([self](const QUuid& id) { if (self) self->runWorkflow(id); });
    window_->onRunDefaultWorkflow = [self] { if (self) self->previewView_->runDefaultWorkflow(); };
    window_->onChooseWorkflow = [self] { if (self) self->previewView_->showWorkflowPicker(); };
    window_->onCopyCommand = call(&PreviewWindowController::copy);
    window_->onCopyAsPDFCommand = call(&PreviewWindowController::copyAsPDF);
    window_->onMoved = call(&PreviewWindowController::rememberPosition);
    window_->onClosed = [self] {
        if (!self) return;
        self->linkReadCancellation_.cancel();
        self->removeEscapeMonitor();
        self->rememberPosition();
    };
}

PreviewWindowController::~PreviewWindowController() {
    removeEscapeMonitor();
    delete window_.data();
}

QWidget* PreviewWindowController::window() const { return window_; }

bool PreviewWindowController::isVisible() const { return window_ && window_->isVisible(); }

PreviewLinkChip* PreviewWindowController::linkChip() const { return previewView_->linkChip(); }

void PreviewWindowController::setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) {
    previewView_->setWorkflowChoices(std::move(choices));
}

void PreviewWindowController::toast(const QString& text, double seconds) const {
    if (showToast) showToast(text, seconds);
    else PreviewToast::show(text, seconds);
}

void PreviewWindowController::show(const ActiveCapture& capture) {
    currentCapture_ = capture;
    const ImageRef& image = capture.image();
    previewView_->updateContent(image, capture.pngData(), QSizeF(image->size()));
    previewView_->setUnscanned(isUnscanned && isUnscanned(capture));
    if (!window_) return;
    window_->resize(previewView_->preferredContentSize());
    SurfacePositionStore::restoreOrCentre(window_, PostCaptureSurface::tinyPreview);
    installEscapeMonitor();
    window_->show();
    window_->raise();
    window_->activateWindow();
    platform::Windows::current().activate(window_->windowHandle());
    previewView_->setFocus(Qt::OtherFocusReason);
    readLinks(capture);
}

void PreviewWindowController::close() {
    if (window_) window_->close();
}

void PreviewWindowController::closePreview() {
    removeEscapeMonitor();
    close();
}

void PreviewWindowController::rememberPosition() {
    if (!window_) return;
    SurfacePositionStore::save(platform::globalRectFromQt(QRectF(window_->frameGeometry())).origin,
                               PostCaptureSurface::tinyPreview);
}

bool PreviewWindowController::mayLeave() const {
    if (!currentCapture_ || !mayRelease) return true;
    const ActiveCapture asked = *currentCapture_;
    // The question waits in a loop of its own, where another capture may arrive and show here:
    // the answer covers only the capture it was asked for.
    return mayRelease(asked) && currentCapture_ && currentCapture_->image() == asked.image();
}

void PreviewWindowController::copy() {
    if (previewView_->isWorkflowPickerShown() || !mayLeave()) return;
    const std::optional<QByteArray>& png = previewView_->pngData();
    if (!png) {
        toast(L("Nothing to copy"), 1.1);
        closePreview();
        return;
    }
    // A refused copy leaves the preview open, so that the capture is not lost with it.
    if (!ImagePasteboardWriter::copy(*png)) {
        toast(L("Could not copy capture"), 1.1);
        return;
    }
    const QSize size = currentCapture_ ? currentCapture_->image()->size() : QSize(0, 0);
    PDFClipboardExport::showImageCopied(size.width(), size.height());
    closePreview();
}

void PreviewWindowController::copyAsPDF() {
    if (previewView_->isWorkflowPickerShown()) return;
    if (!currentCapture_) {
        toast(L("Nothing to copy"), 1.1);
        return;
    }
    if (!mayLeave()) return;
    if (PDFClipboardExport::copyAndNotify(*currentCapture_->image(), currentCapture_->scale())) closePreview();
}

void PreviewWindowController::save() {
    if (!currentCapture_ || !window_ || !mayLeave()) return;
    SavedOutputPanel::begin(*currentCapture_->image(), currentCapture_->scale(), L("Zentrope Capture.png"),
                            L("Zentrope could not save the capture"), window_);
}

void PreviewWindowController::pin() {
    if (!currentCapture_ || !mayLeave()) return;
    const ImageRef image = currentCapture_->image();
    PinnedCapturePresentation::pin(currentCapture_->scale(), window_, [image] { return image; });
}

void PreviewWindowController::edit() {
    if (currentCapture_ && onEdit) onEdit(*currentCapture_);
}

void PreviewWindowController::runWorkflow(const QUuid& id) {
    if (!currentCapture_ || !mayLeave()) return;
    std::optional<Rect> anchor;
    if (window_) anchor = platform::globalRectFromQt(QRectF(window_->frameGeometry()));
    const ActiveCapture capture = *currentCapture_;
    closePreview();
    // After the window has closed, with the frame it had before.
    QPointer<PreviewWindowController> self(this);
    QTimer::singleShot(0, this, [self, id, capture, anchor] {
        if (self && self->onRunWorkflow) self->onRunWorkflow(id, capture, anchor);
    });
}

void PreviewWindowController::installEscapeMonitor() {
    if (escapeMonitorInstalled_) return;
    qApp->installEventFilter(this);
    escapeMonitorInstalled_ = true;
}

void PreviewWindowController::removeEscapeMonitor() {
    if (!escapeMonitorInstalled_) return;
    if (qApp) qApp->removeEventFilter(this);
    escapeMonitorInstalled_ = false;
}

bool PreviewWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Dialogs only: a tool tip or menu that hides must not pull the keyboard from another program.
    if (event->type() == QEvent::Hide && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Sheet)) {
        returnKeyboardAfterDialog(widget);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    // A key typed in any view of the preview is the preview's, before a view that would take it
    // for itself (a selectable text copies on Ctrl+C) or let it pass unused.
    if (window_ && widget != window_ && widget->window() == window_ && !QApplication::activeModalWidget() &&
        !previewView_->isWorkflowPickerShown() && window_->performKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    QWidget* target = static_cast<QWidget*>(watched)->window();
    if (PinnedCapturePresentation::isPinWindow(target)) return false;
    if (QApplication::activeModalWidget()) return false;
    if (previewView_->isWorkflowPickerShown()) return false;
    // A window of ours that holds the keyboard (a selection overlay over the preview, opened by
    // an agent's capture_area or a hot key) owns its Escape: taken here, the first Escape would
    // close the preview hidden under it and leave the overlay open.
    if (QWidget* grabber = QWidget::keyboardGrabber(); grabber && grabber->window() != window_) return false;
    // One key press visits the filter for each widget it is offered to; act on the first.
    closePreview();
    return true;
}

// A dialog of the preview (the save dialog, an alert) gives the keyboard back to the preview
// when it closes: the window manager would hand it to whatever window lies beneath.
void PreviewWindowController::returnKeyboardAfterDialog(QWidget* closing) {
    if (!window_ || !window_->isVisible()) return;
    const QWidget* owner = closing->parentWidget() ? closing->parentWidget()->window() : nullptr;
    if (owner != window_) return;
    QPointer<PreviewWindow> preview = window_;
    QTimer::singleShot(0, this, [preview] {
        if (preview && !QApplication::activeModalWidget()) preview->takeKeyboard();
    });
}

void PreviewWindowController::readLinks(const ActiveCapture& capture) {
    const int generation = ++linkReadGeneration_;
    linkReadCancellation_.cancel();
    linkReadCancellation_ = platform::CancellationFlag();
    if (!linkReader) return;
    const QString language = ZentropePreferencesStore::standard().ocrLanguage();
    const ImageRef image = capture.image();
    QPointer<PreviewWindowController> self(this);
    linkReader(image, language, linkReadCancellation_, [self, generation, image](std::vector<FoundLink> links) {
        if (!self || generation != self->linkReadGeneration_) return;
        if (!self->currentCapture_ || self->currentCapture_->image() != image) return;
        self->previewView_->showLinks(links);
    });
}

} // namespace zentrope

/*
 * Takes one capture from scan to clipboard: showReview hands the image to the scanner, finishScan
 * turns the answer into a review state, and each decision changes that state and redraws the view
 * from it. Escape, the title bar, Cancel and a finished copy all end in windowWillClose, which
 * drops the image and the state before it tells the owner. An empty capture_ marks a review that
 * is over, and the methods that need the image return early on it. scanRequestID_ ties a scan's
 * answer to the request that asked for it.
 */
#include "PrivateHandoffWindowController.h"

#include "ImagePasteboardWriter.h"
#include "PreviewToast.h"
#include "PrivateHandoffRenderer.h"
#include "PrivateHandoffReviewView.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace zentrope {

namespace {

constexpr double toastDuration = 1.1;

// The review window: Escape closes it, and it tells its controller whichever way it closes.
class PrivateHandoffWindow final : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Accepting hides the window without deleting it, since Qt::WA_DeleteOnClose is not set;
        // the controller's destructor frees it.
        event->accept();
        // The callback may release the controller, and with it this callback.
        if (const std::function<void()> callback = onClose) callback();
    }
};

} // namespace

// A style passed in wins over the preference. The preference is read once, here, so changing it
// later does not alter a review already open.
PrivateHandoffWindowController::PrivateHandoffWindowController(ActiveCapture capture, PrivateHandoffDetection detection,
                                                               std::optional<RedactionStyle> style)
    : reviewView_(new PrivateHandoffReviewView), capture_(std::move(capture)), detection_(std::move(detection)),
      redactionStyle_(style ? *style : ZentropePreferencesStore::standard().redactionStyle()) {
    auto* window = new PrivateHandoffWindow;
    window_ = window;
    // Titled, closable and resizable, with no minimise button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint);
    window->setWindowTitle(L("Private Handoff"));
    window->setObjectName(QStringLiteral("privateHandoff.window"));
    window->resize(initialWidth, initialHeight);
    window->setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the view's parent, so the view is freed with the window and
    // needs no delete of its own.
    layout->addWidget(reviewView_);
    // The window lives as long as its controller; the callbacks end with the controller.
    window->onClose = [this] { windowWillClose(); };
    reviewView_->onAccept = [this](const PrivateHandoffSuggestion& suggestion) {
        setDecision(PrivateHandoffDecision::accepted, suggestion);
    };
    reviewView_->onReject = [this](const PrivateHandoffSuggestion& suggestion) {
        setDecision(PrivateHandoffDecision::rejected, suggestion);
    };
    reviewView_->onAcknowledgeReview = [this](bool acknowledged) { acknowledgeReview(acknowledged); };
    reviewView_->onCopy = [this] { copyReviewedOutput(); };
    reviewView_->onRetry = [this] { showReview(); };
    reviewView_->onCancel = [this] { close(); };
}

PrivateHandoffWindowController::~PrivateHandoffWindowController() {
    scanner_.cancel();
    if (!window_) return;
    // The window outlives this destructor until the event loop deletes it, and a close event in
    // that time must not reach a freed controller. The cast holds because window_ is set only in
    // the constructor.
    static_cast<PrivateHandoffWindow*>(window_.data())->onClose = nullptr;
    window_->hide();
    // The window may be inside its own close event, which released this controller.
    window_->deleteLater();
}

void PrivateHandoffWindowController::showReview() {
    if (!capture_) return;
    // Retry comes through here too. If the first scan was number 1 and Retry made it 2, a late
    // answer carrying 1 no longer matches and finishScan drops it.
    const int requestID = ++scanRequestID_;
    didNotifyClose_ = false;
    reviewState_.reset();
    reviewView_->showScanning(capture_->image(), redactionStyle_);
    showWindow();
    if (window_) {
        if (QScreen* screen = window_->screen()) {
            // move() places the corner of the frame, title bar included, so the rectangle to
            // centre is frameGeometry and not geometry.
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    // Read for each scan, so Retry uses a language chosen since the last one.
    const QString language = ZentropePreferencesStore::standard().ocrLanguage();
    scanner_.scan(capture_->image(), language, detection_,
                  [this, requestID](PrivateHandoffScanner::Result result) { finishScan(requestID, result); });
}

void PrivateHandoffWindowController::showWindow() {
    if (!window_ || !capture_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PrivateHandoffWindowController::finishScan(int requestID, const PrivateHandoffScanner::Result& result) {
    if (!capture_ || requestID != scanRequestID_) return;
    // A failed scan leaves reviewState_ empty, so decisions and copying do nothing until a Retry
    // succeeds.
    if (!result) {
        reviewView_->showError(capture_->image(), result.error().errorDescription(), redactionStyle_);
        return;
    }
    reviewState_.emplace(*result);
    showState();
}

void PrivateHandoffWindowController::showState() {
    if (!capture_ || !reviewState_) return;
    reviewView_->showResults(capture_->image(), reviewState_->suggestions, reviewState_->decisions, reviewState_->canCopy(),
                             redactionStyle_);
}

void PrivateHandoffWindowController::setDecision(PrivateHandoffDecision decision, const PrivateHandoffSuggestion& suggestion) {
    if (!reviewState_) return;
    reviewState_->setDecision(decision, suggestion);
    showState();
}

void PrivateHandoffWindowController::acknowledgeReview(bool acknowledged) {
    if (!reviewState_) return;
    reviewState_->acknowledgeReview(acknowledged);
    showState();
}

void PrivateHandoffWindowController::copyReviewedOutput() {
    // The view is told canCopy() too, but the rule is enforced here, whatever the view lets
    // through.
    if (!capture_ || !reviewState_ || !reviewState_->canCopy()) return;
    const std::optional<QByteArray> png = PrivateHandoffRenderer::pngData(
        capture_->image(), reviewState_->suggestions, reviewState_->decisions, redactionStyle_);
    if (!png) {
        PreviewToast::show(L("Could not prepare reviewed output"), toastDuration);
        return;
    }
    // The review holds the only reviewed form of the capture: it stays open until the
    // clipboard really offers it.
    if (!ImagePasteboardWriter::copy(*png, clipboard ? *clipboard : platform::Clipboard::general())) {
        PreviewToast::show(L("Could not copy reviewed output"), toastDuration);
        return;
    }
    PreviewToast::show(L("Reviewed output copied"), toastDuration);
    // The owner may release this controller during close(), so nothing may follow it here.
    close();
}

void PrivateHandoffWindowController::close() {
    if (window_ && window_->isVisible()) {
        // This reaches windowWillClose through closeEvent. The controller may be gone when it
        // returns, so no member is touched afterwards.
        window_->close();
        return;
    }
    windowWillClose();
}

void PrivateHandoffWindowController::windowWillClose() {
    tearDown();
    if (didNotifyClose_) return;
    // Set before the callback, so an owner that calls close() from inside it is not told a second
    // time.
    didNotifyClose_ = true;
    // Last: the owner may release this controller, and with it this callback.
    if (const std::function<void()> callback = onClose) callback();
}

void PrivateHandoffWindowController::tearDown() {
    // Makes an answer still on its way stale, even if the cancel below comes too late to stop it.
    ++scanRequestID_;
    scanner_.cancel();
    reviewState_.reset();
    capture_.reset();
    reviewView_->clearImage();
}

} // namespace zentrope

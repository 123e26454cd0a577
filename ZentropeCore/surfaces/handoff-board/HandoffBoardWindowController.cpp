/*
 * Runs the window of a handoff board: captures go into the board, the view is redrawn from it, and
 * clicks, shortcuts and drags turn it into a PNG or a guide. Adding a card or switching collecting
 * therefore ends in refreshBoardView(). Copy and drag finish in delivered(), which closes the
 * panel and may let the owner destroy the controller, while save and guide export leave the panel
 * open. The callbacks of the save dialog and the guide export can arrive late, so they test alive_
 * before they touch the controller.
 */
#include "HandoffBoardWindowController.h"

#include "CheckedFileWriter.h"
#include "Dialogs.h"
#include "HandoffBoardPanel.h"
#include "HandoffBoardRenderer.h"
#include "HandoffBoardView.h"
#include "ImagePasteboardWriter.h"
#include "PngEncoding.h"
#include "PreviewToast.h"
#include "SaveFileDialog.h"
#include "SavedImageEncoder.h"
#include "SavedOutputPanel.h"
#include "SavedOutputPreferences.h"
#include "StepGuideExportPanel.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace zentrope {
namespace {

constexpr double toastDuration = 1.1;

// An image extension typed by habit is replaced; any other dot belongs to the name.
QString asPNGName(const QString& path) {
    // The callback tells which endings count as image extensions: "board.jpg" becomes "board.png",
    // but ".2" is no image format, so "board v1.2" becomes "board v1.2.png".
    return SaveFileDialog::withExtension(path, QStringLiteral("png"), [](const QString& extension) {
        return savedImageFormatFromFileExtension(extension).has_value();
    });
}

} // namespace

void HandoffBoardWindowController::PanelDeleter::operator()(HandoffBoardPanel* panel) const {
    // The owner may drop the controller from inside a click of one of the panel's buttons.
    panel->hide();
    // Deletion waits for the event loop, so the panel, its view and the clicked button outlive the
    // controller for a moment.
    panel->deleteLater();
}

HandoffBoardWindowController::HandoffBoardWindowController() : panel_(new HandoffBoardPanel) {
    // The panel is the view's parent and deletes it; view_ is only a borrowed pointer.
    view_ = new HandoffBoardView(panel_.get());
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    wire();
    refreshBoardView();
}

// The panel lives on until its deferred deletion, so each callback that captures this object is
// cleared while both pointers are still valid. A callback added in wire() needs its counterpart
// here.
HandoffBoardWindowController::~HandoffBoardWindowController() {
    *alive_ = false;
    panel_->onShortcut = nullptr;
    view_->onCaptionChanged = nullptr;
    view_->onCollectingChanged = nullptr;
    view_->onCopy = view_->onSave = view_->onExportGuide = view_->onDiscard = nullptr;
    view_->setPngDataProvider(nullptr);
    view_->setOnDragCompleted(nullptr);
}

void HandoffBoardWindowController::wire() {
    panel_->onShortcut = [this](HandoffBoardShortcut shortcut) { return handle(shortcut); };
    // No refresh follows a caption edit, because update() rebuilds the rows and the field being
    // typed in belongs to one of them.
    view_->onCaptionChanged = [this](int index, const QString& caption) { board_->updateCaption(caption, index); };
    view_->onCollectingChanged = [this](bool collecting) { setCollecting(collecting); };
    view_->onCopy = [this] { copy(); };
    view_->onSave = [this] { save(); };
    view_->onExportGuide = [this] { exportGuide(); };
    view_->onDiscard = [this] { discard(); };
    view_->setPngDataProvider([this] { return renderedPNG(); });
    view_->setOnDragCompleted([this] {
        // Same order as in copy(): the export is reported first, since delivered() may end this
        // object's life.
        if (onExport) onExport();
        delivered();
    });
}

QWidget* HandoffBoardWindowController::window() const { return panel_.get(); }

void HandoffBoardWindowController::refreshBoardView() { view_->update(*board_, isCollecting_); }

void HandoffBoardWindowController::showBoard() {
    refreshBoardView();
    // Only a hidden board is centred; one already on screen stays where the user put it.
    if (!panel_->isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame is used because move() places the window's outer corner. An 800 × 600
            // frame on an available area of 1920 × 1040 at the origin lands at (560, 220).
            QRect frame = panel_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            panel_->move(frame.topLeft());
        }
    }
    // Qt counts a minimised window as visible, so it skips the centring above and is restored
    // here.
    if (panel_->isMinimized()) panel_->showNormal();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    // Comes after show(), by which time the native window behind windowHandle() exists.
    platform::Windows::current().activate(panel_->windowHandle());
}

bool HandoffBoardWindowController::add(const ActiveCapture& capture) {
    if (!board_->add(capture)) return false;
    // The card that fills the board ends collecting. setCollecting() refreshes the view even when
    // the flag does not change, so both branches redraw.
    if (!board_->canAdd())
        setCollecting(false);
    else
        refreshBoardView();
    return true;
}

void HandoffBoardWindowController::setCollecting(bool collecting) {
    // A request to collect on a full board counts as a request to stop.
    const bool effective = collecting && board_->canAdd();
    if (effective == isCollecting_) {
        refreshBoardView();
        return;
    }
    // The flag and the view are up to date before the owner is told, so a callback that asks
    // isCollecting() gets the new value.
    isCollecting_ = effective;
    refreshBoardView();
    if (onCollectingChanged) onCollectingChanged(effective);
}

void HandoffBoardWindowController::alert(const QString& message, const QString& informativeText) const {
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = message;
    alert.informativeText = informativeText;
    alert.buttons = {L("OK")};
    platform::Dialogs::current().runAlert(alert);
}

std::optional<QByteArray> HandoffBoardWindowController::renderedPNG() {
    const std::optional<QImage> image = HandoffBoardRenderer::render(*board_);
    std::optional<QByteArray> png = image ? encodePNG(*image) : std::nullopt;
    if (!png) alert(L("Could not copy Handoff Board"));
    return png;
}

void HandoffBoardWindowController::copy() {
    const std::optional<QByteArray> png = renderedPNG();
    // renderedPNG() has already shown the alert.
    if (!png) return;
    // The board is delivered only once the clipboard holds it; a refused copy keeps it open
    // with its cards.
    if (!ImagePasteboardWriter::copy(*png)) {
        PreviewToast::show(L("Could not copy Handoff Board"), toastDuration);
        return;
    }
    PreviewToast::show(L("Handoff Board copied"), toastDuration);
    if (onExport) onExport();
    delivered();
}

// Collecting ends and the panel closes before the owner hears of the delivery, which may
// drop this controller.
void HandoffBoardWindowController::delivered() {
    setCollecting(false);
    panel_->close();
    // A copy, so that the callback outlives this controller when the owner drops it.
    if (const std::function<void()> callback = onDelivered) callback();
}

std::expected<QString, QString> HandoffBoardWindowController::writePNG(const QImage& image,
                                                                       const QString& confirmedPath) {
    // save() gives its dialog the same naming rule, so the name confirmed there and the file
    // written agree.
    const QString path = asPNGName(confirmedPath);
    const std::optional<QByteArray> png = encodePNG(image);
    if (!png) return std::unexpected(QString());
    if (const auto written = platform::CheckedFileWriter::write(path, *png); !written)
        return std::unexpected(written.error().reason);
    // Reached only after a successful write, so a failed save leaves the remembered folder as it
    // was.
    SavedOutputPreferences::rememberFolder(path);
    return path;
}

void HandoffBoardWindowController::save() {
    // Rendered before the dialog opens: the file shows the board as it was when saving began, even
    // if cards or captions change meanwhile.
    const std::optional<QImage> image = HandoffBoardRenderer::render(*board_);
    if (!image) {
        alert(L("Zentrope could not save the Handoff Board"));
        return;
    }
    QFileDialog* dialog =
        SaveFileDialog::make(panel_.get(), SavedOutputPanel::initialFolder(*platform::UserDefaults::standard()),
                             [](const QFileDialog&, const QString& typed) { return asPNGName(typed); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    SaveFileDialog::setName(*dialog, L("Zentrope Handoff Board.png"));
    // alive_ is the only strong reference, so lock() fails once the controller is gone.
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [this, alive, dialog, image = *image](int result) {
        const QString path = dialog->selectedFiles().value(0);
        // Cancelling, an empty selection and a vanished controller all end quietly; value(0) gives
        // an empty string when nothing is selected.
        if (result != QDialog::Accepted || path.isEmpty() || !alive.lock()) return;
        const std::expected<QString, QString> written = writePNG(image, path);
        if (!written) {
            alert(L("Zentrope could not save the Handoff Board"), written.error());
            return;
        }
        // Unlike copy(), this skips delivered(): collecting ends, but the panel stays and
        // onDelivered is not called.
        if (onExport) onExport();
        setCollecting(false);
        PreviewToast::show(L("Handoff Board saved"), toastDuration);
    });
    // open() returns at once, so the callback holds its own copy of the image and the dialog
    // deletes itself on closing.
    dialog->open();
}

void HandoffBoardWindowController::exportGuide() {
    // The guard is needed here as well as in handle(), because the view's button calls this method
    // directly.
    if (!board_->canExport()) return;
    std::weak_ptr<bool> alive = alive_;
    StepGuideExportPanel::begin(
        board_->guideSteps(), panel_.get(), platform::UserDefaults::standard(),
        [this, alive] {
            if (!alive.lock()) return;
            setCollecting(false);
            PreviewToast::show(L("Guide exported"), toastDuration);
            if (onGuideExported) onGuideExported();
        },
        [this, alive](std::optional<QString> error) {
            if (alive.lock()) alert(L("Zentrope could not export the guide"), error.value_or(QString()));
        });
}

void HandoffBoardWindowController::discard() {
    panel_->close();
    // Called through a copy, as in delivered(), so the owner may drop the controller here. The
    // collecting flag is left alone.
    if (const std::function<void()> callback = onDiscard) callback();
}

bool HandoffBoardWindowController::handle(HandoffBoardShortcut shortcut) {
    switch (shortcut) {
    case HandoffBoardShortcut::close:
        setCollecting(false);
        panel_->close();
        return true;
    case HandoffBoardShortcut::copy:
        if (!board_->canExport()) return false;
        // The key counts as handled even if the copy fails. The controller may be gone by now, so
        // only a constant is returned.
        copy();
        return true;
    case HandoffBoardShortcut::save:
        if (!board_->canExport()) return false;
        save();
        return true;
    case HandoffBoardShortcut::exportGuide:
        if (!board_->canExport()) return false;
        exportGuide();
        return true;
    }
    return false;
}

} // namespace zentrope

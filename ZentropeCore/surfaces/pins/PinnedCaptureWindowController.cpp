/*
 * Ties one image to its panel and carries out what the keys, the hover toolbar and the context
 * menu ask for. The constructor wires these callbacks, which all lead back to a few methods here.
 * Closing only hides the panel and reports to the store; dropping the store's reference then
 * schedules this object for deletion, and the destructor deletes the panel. The opacity level is
 * held here and pushed to both the window and the toolbar.
 */
#include "PinnedCaptureWindowController.h"

#include "Clipboard.h"
#include "ImagePasteboardWriter.h"
#include "PinHoverToolbar.h"
#include "PinnedCaptureGeometry.h"
#include "PinnedCapturePanel.h"
#include "PinnedCaptureStore.h"
#include "PinnedCaptureView.h"
#include "PngEncoding.h"
#include "PreviewToast.h"
#include "ScreenCoordinates.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QMenu>

#include <cmath>

namespace zentrope {

PinnedCaptureWindowController::PinnedCaptureWindowController(ImageRef image, double backingScaleFactor,
                                                             std::weak_ptr<PinnedCaptureStore> store,
                                                             const Rect& initialFrame)
    : clipboard(&platform::Clipboard::general()),
      showNotice([](const QString& text) { PreviewToast::show(text, 1.1); }), image_(std::move(image)),
      backingScaleFactor_(backingScaleFactor), store_(std::move(store)) {
    auto* view = new PinnedCaptureView(image_);
    // The frame arrives with its origin at the bottom left and is converted, since Qt places
    // windows by their top left corner.
    const QRectF qtFrame = platform::qtRectFromGlobal(initialFrame);
    panel_ = new PinnedCapturePanel(view, qtFrame.size().toSize());
    // The panel must outlive its own close event, whose handlers are still running on it; the
    // destructor deletes it instead.
    panel_->setAttribute(Qt::WA_DeleteOnClose, false);
    panel_->move(qtFrame.topLeft().toPoint());

    // The callbacks are stored in other objects, so they hold a guarded pointer and do nothing
    // once the controller is gone.
    QPointer<PinnedCaptureWindowController> self(this);
    panel_->onCopyCommand = [self] { if (self) self->copyImage(*self->clipboard); };
    panel_->onClose = [self] {
        if (!self) return;
        if (std::shared_ptr<PinnedCaptureStore> store = self->store_.lock()) store->remove(self);
    };
    PinHoverToolbar* toolbar = view->toolbar();
    toolbar->onClose = [self] { if (self) self->close(); };
    toolbar->onEdit = [self] { if (self) self->sendToEditor(); };
    toolbar->onCopy = [self] { if (self) self->copyWithNotice(); };
    toolbar->onCycleOpacity = [self] { if (self) self->cycleOpacity(); };
    toolbar->setDragPNGData([self]() -> std::optional<QByteArray> { return self ? self->pngData() : std::nullopt; });
    view->contextMenuProvider = [self]() -> QMenu* { return self ? self->makeContextMenu() : nullptr; };
}

PinnedCaptureWindowController::~PinnedCaptureWindowController() {
    if (panel_) {
        // Cleared first so that deleting the panel cannot call back into a controller being
        // destroyed. The view and its toolbar go with the panel as its children.
        panel_->onClose = nullptr;
        delete panel_.data();
    }
}

PinHoverToolbar* PinnedCaptureWindowController::hoverToolbar() const {
    return panel_ ? panel_->content()->toolbar() : nullptr;
}

// Reports whether the panel really became visible; the store drops the pin if it did not.
bool PinnedCaptureWindowController::show() {
    if (!panel_) return false;
    panel_->show();
    panel_->raise();
    platform::Windows::current().activate(panel_->windowHandle());
    return panel_->isVisible();
}

void PinnedCaptureWindowController::close() {
    if (panel_) panel_->close();
}

std::optional<QByteArray> PinnedCaptureWindowController::pngData() const {
    return image_ ? encodePNG(*image_) : std::nullopt;
}

// False when there is no image, when encoding gives nothing or when the write fails. The keyboard
// and the menu call this directly and show no notice; the toolbar goes through copyWithNotice().
bool PinnedCaptureWindowController::copyImage(platform::Clipboard& target) {
    const std::optional<QByteArray> png = pngData();
    if (!png) return false;
    return ImagePasteboardWriter::copy(*png, target);
}

void PinnedCaptureWindowController::copyWithNotice() {
    const bool copied = copyImage(*clipboard);
    if (showNotice) showNotice(copied ? L("Copied to clipboard") : L("Could not copy capture"));
}

void PinnedCaptureWindowController::sendToEditor() {
    if (!openInEditor || !image_) return;
    // A scale below 1 is raised to 1: 0.5 becomes 1, while 2 stays 2.
    openInEditor(ActiveCapture(image_, std::max(backingScaleFactor_, 1.0)));
}

// Qt keeps a window's opacity in 8 bits; the level itself is kept here so that it compares exactly.
double PinnedCaptureWindowController::opacity() const { return panel_ ? opacity_ : 1; }

// Steps 1.0, 0.75, 0.5 and wraps to 1.0 through the modulo. A value within 0.01 of no level, such
// as 0.8, goes to 1.0.
void PinnedCaptureWindowController::cycleOpacity() {
    const double current = opacity();
    double next = 1.0;
    for (std::size_t i = 0; i < opacityLevels.size(); ++i) {
        if (std::abs(opacityLevels[i] - current) < 0.01) {
            next = opacityLevels[(i + 1) % opacityLevels.size()];
            break;
        }
    }
    setOpacity(next);
}

// Every change of opacity must come through here, or the window, the stored level and the
// toolbar's percentage would disagree.
void PinnedCaptureWindowController::setOpacity(double value) {
    opacity_ = value;
    if (panel_) panel_->setWindowOpacity(value);
    if (PinHoverToolbar* toolbar = hoverToolbar()) toolbar->setOpacityPercent(static_cast<int>(std::lround(value * 100)));
}

// The check marks are set while building, so a menu kept for later would show an old level; the
// view asks for a new one at each right click. The panel is the parent and deletes a menu that is
// left over.
QMenu* PinnedCaptureWindowController::makeContextMenu() {
    auto* menu = new QMenu(panel_);
    QPointer<PinnedCaptureWindowController> self(this);
    menu->addAction(L("Copy"), this, [self] { if (self) self->copyImage(*self->clipboard); });
    QMenu* levels = menu->addMenu(L("Opacity"));
    for (double level : opacityLevels) {
        QAction* item = levels->addAction(QString::number(std::lround(level * 100)) + QLatin1Char('%'));
        item->setCheckable(true);
        // Marked only when the opacity is exactly that level.
        item->setChecked(opacity() == level);
        connect(item, &QAction::triggered, this, [self, level] { if (self) self->setOpacity(level); });
    }
    menu->addSeparator();
    menu->addAction(L("Close"), this, [self] { if (self) self->close(); });
    menu->addAction(L("Close All Pins"), this, [self] {
        if (!self) return;
        // The locked pointer keeps the store alive during the call. This controller also survives
        // closing its own pin here, as its deletion waits for the event loop.
        if (std::shared_ptr<PinnedCaptureStore> store = self->store_.lock()) store->closeAll();
    });
    return menu;
}

} // namespace zentrope

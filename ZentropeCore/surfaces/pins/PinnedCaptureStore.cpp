/*
 * Owns the open pins and decides where each new one appears. Opening picks a screen, has the frame
 * computed, builds a controller and lists it before showing it. Closing runs the other way: the
 * panel reports to its controller, which asks the store to remove it. Controllers hold the store
 * only weakly, so neither keeps the other alive in a cycle.
 */
#include "PinnedCaptureStore.h"

#include "PinnedCaptureGeometry.h"
#include "PinnedCapturePanel.h"
#include "PinnedCaptureWindowController.h"
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zentrope {

const std::shared_ptr<PinnedCaptureStore>& PinnedCaptureStore::shared() {
    static const std::shared_ptr<PinnedCaptureStore> store = std::make_shared<PinnedCaptureStore>();
    return store;
}

// The store must itself be held by a shared_ptr; otherwise weak_from_this() is empty and a closed
// pin cannot take itself off the list. The returned pointer does not own the pin.
PinnedCaptureWindowController* PinnedCaptureStore::open(const ImageRef& image, double backingScaleFactor, QWidget* near) {
    if (!image) return nullptr;
    // Falls back from the source window's screen to the primary one, then to the first listed.
    QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    if (!screen) return nullptr;
    const Rect visible = platform::globalRectFromQt(QRectF(screen->availableGeometry()));
    std::optional<Point> origin;
    if (near) origin = platform::globalRectFromQt(QRectF(near->frameGeometry())).origin;
    const Rect frame = PinnedCaptureGeometry::initialFrame(Size{double(image->width()), double(image->height())},
                                                           backingScaleFactor, visible, origin,
                                                           static_cast<int>(pins_.size()));
    // Removal happens inside the panel's close handling; the object goes on the next turn.
    std::shared_ptr<PinnedCaptureWindowController> controller(
        new PinnedCaptureWindowController(image, backingScaleFactor, weak_from_this(), frame),
        [](PinnedCaptureWindowController* c) { c->deleteLater(); });
    controller->openInEditor = openInEditor;
    // Listed only after the frame was computed from the number of pins already open: 0 for the
    // first, 1 for the second.
    pins_.push_back(controller);
    if (controller->show()) return controller.get();
    controller->close();
    // Does nothing if the close above already removed it; the local pointer keeps the controller
    // valid until here.
    remove(controller.get());
    return nullptr;
}

bool PinnedCaptureStore::pin(const ImageRef& image, double backingScaleFactor, QWidget* near) {
    return open(image, backingScaleFactor, near) != nullptr;
}

void PinnedCaptureStore::remove(const PinnedCaptureWindowController* controller) {
    std::erase_if(pins_, [controller](const auto& pin) { return pin.get() == controller; });
}

void PinnedCaptureStore::closeAll() {
    // Works on a copy, since each close calls remove(), which would change the list under the
    // loop.
    const auto open = pins_;
    for (const auto& pin : open) pin->close();
    pins_.clear();
}

std::vector<PinnedCaptureWindowController*> PinnedCaptureStore::pins() const {
    std::vector<PinnedCaptureWindowController*> result;
    for (const auto& pin : pins_) result.push_back(pin.get());
    return result;
}

namespace PinnedCapturePresentation {

bool pin(double backingScaleFactor, QWidget* sourceWindow, const std::function<ImageRef()>& image) {
    const ImageRef made = image ? image() : nullptr;
    if (!made) return false;
    const std::shared_ptr<PinnedCaptureStore>& store = PinnedCaptureStore::shared();
    if (!store->open(made, backingScaleFactor, sourceWindow)) return false;
    if (store->countUsage) store->countUsage(QStringLiteral("pin_to_screen"));
    return true;
}

// A null window gives false, as dynamic_cast passes null through.
bool isPinWindow(const QWidget* window) { return dynamic_cast<const PinnedCapturePanel*>(window) != nullptr; }

} // namespace PinnedCapturePresentation

} // namespace zentrope

#include "SelectionOverlayWindow.h"

#include "ScreenCoordinates.h"

#include <QWindow>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace zentrope {

SelectionOverlayWindow::SelectionOverlayWindow(const Rect& frame, QWidget* contentView)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      frame_(frame), contentView_(contentView) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(pointerCursor_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(contentView_);
    setFocusProxy(contentView_);
    setGeometry(platform::qtRectFromGlobal(frame_).toAlignedRect());
}

SelectionOverlayWindow::~SelectionOverlayWindow() { releaseKeyboardGrab(); }

void SelectionOverlayWindow::setPointerCursor(const QCursor& cursor) {
    pointerCursor_ = cursor;
    setCursor(cursor);
}

void SelectionOverlayWindow::orderFront() {
    show();
    raise();
}

void SelectionOverlayWindow::makeKeyAndOrderFront() {
    orderFront();
    activateWindow();
    contentView_->setFocus(Qt::ActiveWindowFocusReason);
    // On X11 an active keyboard grab: Escape reaches the overlay whoever had the focus. The server
    // refuses a grab for a window not yet on the screen, which a window just shown may not be: the
    // grab is made again once the window is exposed.
    holdsKeyboard_ = true;
    grabKeyboard();
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

bool SelectionOverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (holdsKeyboard_ && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        grabKeyboard();
    return QWidget::eventFilter(watched, event);
}

void SelectionOverlayWindow::orderOut() {
    releaseKeyboardGrab();
    hide();
}

void SelectionOverlayWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    // Escape never goes on to the view, whether or not anyone listens.
    event->accept();
    if (onEscape) onEscape();
}

void SelectionOverlayWindow::hideEvent(QHideEvent* event) {
    releaseKeyboardGrab();
    QWidget::hideEvent(event);
}

void SelectionOverlayWindow::releaseKeyboardGrab() {
    holdsKeyboard_ = false;
    if (QWidget::keyboardGrabber() == this) releaseKeyboard();
}

} // namespace zentrope

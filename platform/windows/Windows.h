#pragma once

#include <QObject>
#include <QSize>

#include <chrono>
#include <memory>

class QWindow;

namespace zentrope::platform {

// What the floating capture surfaces (the preview, pins) ask of the window manager, and
// whether a compositing manager runs. Main thread only; the signal comes on the main thread.
class Windows : public QObject {
    Q_OBJECT
public:
    ~Windows() override = default;

    // Keeps the window on every desktop, above normal windows and out of the taskbar and the
    // pager, now and each time it is shown again.
    virtual void makeFloating(QWindow* window) = 0;
    // Keeps the window on every desktop and above normal windows, now and each time it is shown
    // again, while it stays in the taskbar and the pager like any application window.
    virtual void keepAbove(QWindow* window) = 0;
    // Gives the window the keyboard even right after a global hot key, when the application
    // was not active (focus-stealing prevention would refuse a plain request).
    virtual void activate(QWindow* window) = 0;
    // Hands a move or resize by the pointer to the window manager (call during a press).
    virtual void beginMove(QWindow* window) = 0;
    virtual void beginResize(QWindow* window, Qt::Edges edges) = 0;
    // Asks the window manager to keep the window's width to height at this ratio while the
    // user resizes it (the size hints' aspect); a manager that ignores it leaves the owner to
    // correct the size.
    virtual void keepAspect(QWindow* /*window*/, QSize /*ratio*/) {}

    // Waits until the hidden window is off the screen at the server: the window and the window
    // manager's frame around it unmapped, so that input sent there now reaches what lies under
    // it. False when the manager did not take the frame away within `timeout`.
    virtual bool waitUntilOffScreen(QWindow* /*window*/, std::chrono::milliseconds /*timeout*/) { return true; }

    // Whether the window the window manager calls active is none or one of ours; false once
    // the user has turned to another application's window.
    virtual bool activeWindowIsOurs() const = 0;

    // Whether translucent windows are composited over what lies under them; without a
    // compositing manager their transparent pixels show black.
    virtual bool compositingManagerRuns() const = 0;

    // The desktop's windows service, made on first use.
    static Windows& current();
    static void setCurrent(std::shared_ptr<Windows> windows);

signals:
    void compositingChanged(bool runs);
};

} // namespace zentrope::platform

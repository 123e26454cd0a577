#pragma once

#include <QPointer>
#include <QWindow>

#include <vector>

namespace zentrope {

// Makes Zentrope's own visible windows fully transparent while a capture is chosen and taken,
// then gives each its previous opacity back. The windows stay open and keep their order. On
// X11 the opacity only shows under a compositing manager; what keeps the windows out of the
// pixels is the screen grabber, which takes them off the screen around every grab and puts each
// back as it was. Main thread only.
class CaptureWindowHider {
public:
    // Does nothing while already hiding: the first hide's windows and opacities stay.
    void hide(const std::vector<QWindow*>& windows = visibleWindows());
    // Gives every hidden window that still exists its remembered opacity; closed ones are skipped.
    void restore();
    bool isHiding() const { return isHiding_; }

    // Visible top-level windows of ordinary or floating level, in the application's order:
    // normal windows, dialogs, tool windows and windows kept on top; never pop-ups, tool tips,
    // splash screens or windows outside the window manager's control.
    static std::vector<QWindow*> visibleWindows();

private:
    struct Hidden {
        QPointer<QWindow> window;
        qreal opacity;
    };
    std::vector<Hidden> hidden_;
    bool isHiding_ = false;
};

} // namespace zentrope

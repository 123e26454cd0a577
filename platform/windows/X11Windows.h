#pragma once

#include "Windows.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <optional>

namespace zentrope::platform {

// Windows on X11 through EWMH. A floating window carries _NET_WM_STATE STICKY, ABOVE,
// SKIP_TASKBAR and SKIP_PAGER and _NET_WM_DESKTOP "all desktops" (the form window managers
// without the sticky state understand), written before each map and asked for while mapped;
// a window kept above carries the same without the two SKIP states.
// Activation sends _NET_ACTIVE_WINDOW with a fresh server timestamp once the window is
// mapped. A compositing manager runs while someone owns _NET_WM_CM_S<screen>; ownership
// changes arrive as XFixes selection events. Without X11 nothing is asked and no compositing
// manager runs.
class X11Windows final : public Windows, public QAbstractNativeEventFilter {
public:
    X11Windows();
    ~X11Windows() override;

    void makeFloating(QWindow* window) override;
    void keepAbove(QWindow* window) override;
    void activate(QWindow* window) override;
    void beginMove(QWindow* window) override;
    void beginResize(QWindow* window, Qt::Edges edges) override;
    void keepAspect(QWindow* window, QSize ratio) override;
    bool waitUntilOffScreen(QWindow* window, std::chrono::milliseconds timeout) override;
    bool compositingManagerRuns() const override { return compositing_; }
    bool activeWindowIsOurs() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X server's time now, read from a property change on a private connection.
    static std::optional<std::uint32_t> serverTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchCompositingManager();
    void sendActivation(QWindow* window);
    void applyHints(QWindow* window, int hints);

    bool compositing_ = false;
    std::uint32_t selectionEventType_ = 0;
    std::uint32_t compositingSelection_ = 0;
};

} // namespace zentrope::platform

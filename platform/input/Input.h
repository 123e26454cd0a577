#pragma once

#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentrope::platform {

// The keys that paste: Ctrl+V in desktop applications (and, passed on as ^V, the key with which
// terminal agents attach the clipboard's image), the terminals' own Ctrl+Shift+V, and
// Shift+Insert, with which xterm and rxvt paste the primary selection.
enum class PasteKey { controlV, controlShiftV, shiftInsert };

// Synthetic pointer and wheel input that other applications receive like the user's own, and
// the activation of another application. Locations are in the desktop's device pixels (origin at
// its top left, y down). Any thread; every call blocks at most 10 s and reports failure then.
class Input {
public:
    virtual ~Input() = default;

    virtual std::optional<QPoint> pointerLocation() = 0;
    // Puts the pointer at the location without posting a motion as input (a warp).
    virtual bool warpPointer(QPoint location) = 0;
    // Posts a pointer motion to the location, as if the mouse moved there.
    virtual bool postPointerMotion(QPoint location) = 0;
    // Posts wheel clicks where the pointer is: negative counts scroll the content down (towards
    // its end), positive counts back up. The desktop has no finer unit than a click.
    virtual bool postWheelClicks(int clicks) = 0;

    // Clicks the left button at the location and puts the pointer back where it was.
    virtual bool click(QPoint /*location*/) { return false; }

    // Whether keys can be posted to other applications at all (an X server with XTest).
    virtual bool canPostKeys() { return false; }
    // Posts a paste key to the focused window with exactly its modifiers held. The key-ups are
    // posted even when a key-down failed, so no key is left held.
    virtual bool postPasteKey(PasteKey /*key*/ = PasteKey::controlV) { return false; }

    // Whether the process is still running.
    virtual bool isProcessRunning(std::int64_t processID) = 0;
    // Whether the window manager's active window belongs to the process.
    virtual bool isApplicationActive(std::int64_t processID) = 0;
    // Asks the window manager to activate the process's frontmost window; false when it has none.
    virtual bool activateApplication(std::int64_t processID) = 0;

    // The input the application uses: the X server's unless another was set.
    static std::shared_ptr<Input> shared();
    static void setShared(std::shared_ptr<Input> input);
};

} // namespace zentrope::platform

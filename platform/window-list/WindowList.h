#pragma once

#include "Geometry.h"
#include "Screens.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// One top-level window of the desktop.
struct WindowInfo {
    std::uint32_t id = 0;
    // With the window manager's frame, in the desktop's device pixels (origin at its top left).
    QRect pixelFrame{};
    // The same frame in Quartz points (origin at the top left of the main display, y down).
    Rect quartzFrame{};
    QString title{};
    QString applicationName{};
    std::optional<std::int64_t> processID{};
    // Mapped, on the current desktop and not minimised.
    bool isOnScreen = false;
    // 0 for ordinary windows (and dialogs); the desktop, docks, panels and windows kept above or
    // below the others have other layers.
    int layer = 0;
    // Belongs to this process.
    bool isOwn = false;
    // A dialog, or a window transient for another (WM_TRANSIENT_FOR): it stands beside its
    // program's main window and never holds that program's documents or terminals.
    bool isDialog = false;
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

enum class WindowListError {
    connectionFailed, // the X server cannot be reached
    timedOut,         // the server did not answer within 10 s
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // The windows front to back; frames are converted to points through the given displays.
    // Blocks while the server answers (at most 10 s); any thread.
    virtual std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>& screens) = 0;
    // The process of the program that made the window, as the X server knows it, for windows
    // that name none themselves (Tk, MuPDF); none for a program on another machine or a server
    // that cannot tell. Blocks like `windows`; any thread.
    virtual std::optional<std::int64_t> clientProcessID(std::uint32_t /*window*/) { return std::nullopt; }
    // The window's process as it names it, else as the X server knows its client (Tk and MuPDF
    // name none).
    std::optional<std::int64_t> processOf(const WindowInfo& window) {
        return window.processID ? window.processID : clientProcessID(window.id);
    }

    // The list the application uses: the X server's unless another was set.
    static std::shared_ptr<WindowList> shared();
    static void setShared(std::shared_ptr<WindowList> list);
};

} // namespace zentrope::platform

#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// One application with a process on the desktop. Its identifier is the id of the desktop entry
// its windows' WM_CLASS names (without ".desktop"), and its "bundle URL" is that entry's file.
struct RunningApplication {
    std::int64_t processIdentifier = 0;
    std::optional<QString> localizedName{};
    std::optional<QString> bundleIdentifier{};
    std::optional<QUrl> bundleURL{};
    std::optional<QString> executablePath{};
    // Owns a normal window shown in the taskbar.
    bool isRegular = false;
    bool isTerminated = false;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The desktop's workspace: running applications, the frontmost one and its activation,
// launching applications and opening addresses in the applications the user chose for them.
// Main thread unless a member says otherwise.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Hands the address to the desktop (a browser, the mail program, a deep link's handler
    // through xdg-open). Returns whether the desktop accepted it.
    virtual bool openURL(const QUrl& url) = 0;

    // Applications with windows, in the window manager's order. Any thread.
    virtual std::vector<RunningApplication> runningApplications() { return {}; }
    // The process of the active window.
    virtual std::optional<std::int64_t> frontmostApplication() { return std::nullopt; }
    // Asks the window manager to bring the process's window forward.
    virtual bool activate(std::int64_t /*processIdentifier*/) { return false; }
    // The active window (an X11 window), any thread; and a request to the window manager to
    // make exactly this window active, as a task bar would. The window lists of one terminal
    // application hold many windows: the process alone does not say which.
    virtual std::optional<std::uint32_t> activeWindow() { return std::nullopt; }
    virtual bool activateWindow(std::uint32_t /*window*/) { return false; }
    // Starts the application of a desktop entry, by its Exec line split into an argument vector.
    // A failure carries the system's reason, empty when there is none to give (no command).
    virtual std::expected<void, QString> launchApplication(const QUrl& /*desktopEntry*/) {
        return std::unexpected(QString());
    }
    // Starts the application of a desktop entry with the file, its Exec field codes (%f %F %u %U)
    // filled in; spawned as an argument vector, never through a shell. Fails as above.
    virtual std::expected<void, QString> openFile(const QString& /*path*/, const QUrl& /*desktopEntry*/) {
        return std::unexpected(QString());
    }
    // Opens the file in the application the desktop chose for its type.
    virtual bool openFile(const QString& path) { return openURL(QUrl::fromLocalFile(path)); }
    // Asks the file manager (org.freedesktop.FileManager1) to show the file selected and returns
    // at once; only when the file manager answers with an error, or there is none, its folder is
    // opened instead. A slow answer is no error: the file manager may still be starting, and
    // opening the folder as well would show two windows. Returns whether the request was made.
    virtual bool revealFile(const QString& /*path*/) { return false; }
    // The icon of an application's desktop entry (from the icon theme), else of its window.
    virtual QIcon icon(const QUrl& /*desktopEntry*/) { return {}; }
    virtual QIcon icon(std::int64_t /*processIdentifier*/) { return {}; }

    // Calls the handler on the main thread whenever another window becomes active, until the
    // returned token is handed to unobserveActivation().
    virtual int observeActivation(std::function<void()> /*handler*/) { return 0; }
    virtual void unobserveActivation(int /*token*/) {}

    // The "bundle" of an executable: the folder before the first ".app/" when there is one, else
    // the executable's folder unless that is a folder many packages share (/usr/bin, /usr/lib,
    // /usr/libexec, ~/.local/bin and the like), which gives none. A process whose executable lies
    // in an application's bundle belongs to that application (an editor's terminal, a helper).
    static std::optional<QString> bundlePath(const QString& executable);
    // The argument vector of a desktop entry's Exec value, empty when the value is malformed.
    // %f and %u become the first file, a lone %F or %U every file; the other field codes, and
    // all of them without files, are removed.
    static QStringList execArguments(const QString& exec, const QStringList& files = {});

    // The workspace the application uses: the desktop's unless another was set.
    static std::shared_ptr<Workspace> shared();
    static void setShared(std::shared_ptr<Workspace> workspace);
};

} // namespace zentrope::platform

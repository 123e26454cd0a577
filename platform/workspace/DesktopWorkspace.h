#pragma once

#include "DesktopEntries.h"
#include "Workspace.h"

#include <map>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// The X11 desktop: applications from the window manager's client list (EWMH), matched to their
// desktop entries through WM_CLASS; activation through _NET_ACTIVE_WINDOW; addresses through
// the desktop's handlers (xdg-open).
class DesktopWorkspace final : public Workspace {
public:
    DesktopWorkspace();
    ~DesktopWorkspace() override;

    bool openURL(const QUrl& url) override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<std::int64_t> frontmostApplication() override;
    bool activate(std::int64_t processIdentifier) override;
    std::optional<std::uint32_t> activeWindow() override;
    bool activateWindow(std::uint32_t window) override;
    std::expected<void, QString> launchApplication(const QUrl& desktopEntry) override;
    std::expected<void, QString> openFile(const QString& path, const QUrl& desktopEntry) override;
    bool revealFile(const QString& path) override;
    QIcon icon(const QUrl& desktopEntry) override;
    QIcon icon(std::int64_t processIdentifier) override;
    int observeActivation(std::function<void()> handler) override;
    void unobserveActivation(int token) override;

private:
    void readActivationEvents();

    DesktopEntries entries_;
    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
    // A second connection, read on the main thread, that hears _NET_ACTIVE_WINDOW change.
    std::unique_ptr<xcb::Connection> notices_;
    std::unique_ptr<QSocketNotifier> noticeReader_;
    std::uint32_t activeAtom_ = 0;
    std::map<int, std::function<void()>> observers_;
    int lastToken_ = 0;
};

} // namespace zentrope::platform

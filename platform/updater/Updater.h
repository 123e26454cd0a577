#pragma once

#include <functional>

namespace zentrope::platform {

// A software updater of the kind that checks a signed feed and installs updates itself.
// Linux has none: packages update through the package manager, so the application makes an
// updater only when the bundle information configures a feed and a backend exists. The
// interface keeps the shell's side of it testable (FakeUpdater).
class Updater {
public:
    // What the updater tells its user-facing side (the update reminder on the status item).
    struct UserDriverDelegate {
        // An update was found and will be shown.
        std::function<void()> onWillShowUpdate;
        // The user looked at the update.
        std::function<void()> onDidAttendToUpdate;
        // The update session is over (installed, skipped or dismissed).
        std::function<void()> onWillFinishUpdateSession;
    };

    virtual ~Updater();

    // Starts looking for updates on the updater's own schedule.
    virtual void start() = 0;
    // The check-for-updates command of the status menu.
    virtual void checkForUpdates() = 0;
    // Whether the command may run now (false while a check runs).
    virtual bool canCheckForUpdates() const = 0;

    UserDriverDelegate userDriverDelegate;
};

} // namespace zentrope::platform

#pragma once

#include "Updater.h"

namespace zentrope::platform {

// An updater for tests: counts the commands and lets the test play the updater's side
// through `userDriverDelegate`.
class FakeUpdater final : public Updater {
public:
    int starts = 0;
    int checks = 0;
    bool checkAllowed = true;

    void start() override { ++starts; }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return checkAllowed; }

    void showUpdate() const { call(userDriverDelegate.onWillShowUpdate); }
    void attendToUpdate() const { call(userDriverDelegate.onDidAttendToUpdate); }
    void finishSession() const { call(userDriverDelegate.onWillFinishUpdateSession); }

private:
    static void call(const std::function<void()>& callback) {
        if (callback) callback();
    }
};

} // namespace zentrope::platform

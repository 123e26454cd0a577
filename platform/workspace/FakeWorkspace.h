/*
 * Stands in for the desktop in tests: queries return what the test has put into the public fields,
 * and requests are appended to lists for it to check. The single switch accepts decides whether
 * requests succeed; the calls that report a reason get theirs from outcome. Nothing links the two
 * sides, so activating a window changes neither active nor frontmost, and observers hear nothing
 * until the test calls postActivation. There is no locking, so use it from one thread.
 */
#pragma once

#include "Workspace.h"

#include <map>
#include <vector>

namespace zentrope::platform {

// Records what it is asked to do, with running applications the test sets.
class FakeWorkspace final : public Workspace {
public:
    bool openURL(const QUrl& url) override {
        openedURLs.push_back(url);
        return accepts;
    }
    std::vector<RunningApplication> runningApplications() override { return applications; }
    std::optional<std::int64_t> frontmostApplication() override { return frontmost; }
    bool activate(std::int64_t processIdentifier) override {
        activated.push_back(processIdentifier);
        return accepts;
    }
    std::optional<std::uint32_t> activeWindow() override { return active; }
    bool activateWindow(std::uint32_t window) override {
        activatedWindows.push_back(window);
        return accepts;
    }
    // Recorded before the outcome is decided, so a refused launch appears in the list too.
    std::expected<void, QString> launchApplication(const QUrl& desktopEntry) override {
        launched.push_back(desktopEntry);
        return outcome();
    }
    std::expected<void, QString> openFile(const QString& path, const QUrl& desktopEntry) override {
        openedWith.emplace_back(path, desktopEntry);
        return outcome();
    }
    // Kept apart from openedWith, so a test can tell whether an application was chosen for the
    // file.
    bool openFile(const QString& path) override {
        openedFiles.push_back(path);
        return accepts;
    }
    bool revealFile(const QString& path) override {
        revealed.push_back(path);
        return accepts;
    }
    QIcon icon(const QUrl& desktopEntry) override {
        // Counts lookups by desktop entry only, including those that find no icon; the overload
        // for processes leaves it alone.
        ++iconLookups;
        // Asks contains first, because operator[] would add an empty icon to the map for an
        // unknown key.
        return entryIcons.contains(desktopEntry.toString()) ? entryIcons[desktopEntry.toString()] : QIcon();
    }
    QIcon icon(std::int64_t processIdentifier) override {
        return processIcons.contains(processIdentifier) ? processIcons[processIdentifier] : QIcon();
    }
    int observeActivation(std::function<void()> handler) override {
        // Tokens start at 1, so 0 remains free as the value DesktopWorkspace returns on failure.
        observers[++lastToken] = std::move(handler);
        return lastToken;
    }
    void unobserveActivation(int token) override { observers.erase(token); }
    // Tells every observer that another window became active.
    void postActivation() {
        // Works on a copy so that a handler may unobserve during the loop. Unlike in
        // DesktopWorkspace, a handler removed during the round is still called in it.
        auto current = observers;
        for (auto& [token, handler] : current) handler();
    }

    std::expected<void, QString> outcome() const {
        if (accepts) return {};
        return std::unexpected(failureReason);
    }

    std::vector<QUrl> openedURLs;
    bool accepts = true;
    // Why a launch or an open with an application failed, when accepts is false.
    QString failureReason;
    std::vector<RunningApplication> applications;
    std::optional<std::int64_t> frontmost;
    std::vector<std::int64_t> activated;
    std::optional<std::uint32_t> active;
    std::vector<std::uint32_t> activatedWindows;
    std::vector<QUrl> launched;
    std::vector<std::pair<QString, QUrl>> openedWith;
    std::vector<QString> openedFiles;
    std::vector<QString> revealed;
    std::map<QString, QIcon> entryIcons;
    std::map<std::int64_t, QIcon> processIcons;
    int iconLookups = 0;
    std::map<int, std::function<void()>> observers;
    int lastToken = 0;
};

} // namespace zentrope::platform

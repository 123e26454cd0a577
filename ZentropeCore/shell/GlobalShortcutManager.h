#pragma once

#include "HotKeys.h"
#include "ShortcutRegistrationIssue.h"
#include "ZentropePreferencesStore.h"
#include "ZentropeShortcutAction.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

// Turns the user's seven global shortcuts into desktop-wide hot keys and reports each press
// as its action on the main queue. The application starts it at launch, reloads it when the
// Hotkeys pane saves, suspends it while a shortcut is being recorded and stops it at quit.
// Main thread only.
class GlobalShortcutManager {
public:
    using Handler = std::function<void(ZentropeShortcutAction)>;
    using Shortcuts = ZentropePreferencesStore::Shortcuts;

    // Over the desktop's hot keys unless others are given.
    explicit GlobalShortcutManager(std::shared_ptr<platform::HotKeys> hotKeys = nullptr);
    // Stops the manager.
    ~GlobalShortcutManager();
    GlobalShortcutManager(const GlobalShortcutManager&) = delete;
    GlobalShortcutManager& operator=(const GlobalShortcutManager&) = delete;

    // Keeps both, leaves the suspended state, installs the press handler once and registers.
    void start(Handler handler, const Shortcuts& shortcuts);
    // Keeps the shortcuts; registers them unless suspended, else only recomputes `issues`.
    void reload(const Shortcuts& shortcuts);
    // Withdraws every hot key while a shortcut is recorded; `issues` stay.
    void suspend();
    // Registers the kept shortcuts again.
    void resume();
    // Releases everything; `issues` keep their last value; `start` may follow.
    void stop();

    bool isSuspended() const { return isSuspended_; }
    // The handler failure first, then duplicates, then refused registrations, each in the
    // actions' order.
    const std::vector<ShortcutRegistrationIssue>& issues() const { return issues_; }

    // The duplicates among the usable shortcuts.
    static std::vector<ShortcutRegistrationIssue> validationIssues(const Shortcuts& shortcuts);
    // A key code below 128 with at least one of Caps Lock, Shift, Control, Option, Command.
    static bool isUsable(const ZentropeShortcut& shortcut);
    // The identifier of the action's hot key: its place in the actions' order plus 1.
    static std::uint32_t identifier(ZentropeShortcutAction action);

private:
    void installHandlerIfNeeded();
    void registerShortcuts(const Shortcuts& shortcuts);
    void unregisterAll();
    void handle(std::uint32_t actionIdentifier);

    std::shared_ptr<platform::HotKeys> hotKeys_;
    bool handlerInstalled_ = false;
    std::vector<ZentropeShortcutAction> registeredHotKeys_;
    Shortcuts configuredShortcuts_;
    Handler handler_;
    std::optional<ShortcutRegistrationIssue> eventHandlerIssue_;
    bool isSuspended_ = false;
    std::vector<ShortcutRegistrationIssue> issues_;
    // Lets a queued press find out whether the manager still exists.
    std::shared_ptr<GlobalShortcutManager*> self_;
};

} // namespace zentrope

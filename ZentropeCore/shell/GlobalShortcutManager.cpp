/*
 * Turns the usable, distinct shortcuts into registered hot keys and sends each accepted press to
 * the client's handler. A press enters through the callback given to hotKeys_, is mapped from its
 * identifier back to an action in handle, and reaches handler_ on a later turn of the main queue.
 * Validation and registration share walkShortcuts, so they agree on which action claims a
 * shortcut. configuredShortcuts_ outlives a suspension so that resume can register it again, while
 * eventHandlerIssue_ blocks registration until stop clears it.
 */
#include "GlobalShortcutManager.h"

#include "Dispatch.h"
#include "ZentropeLogging.h"

#include <algorithm>

namespace zentrope {

namespace {

ZENTROPE_LOGGING_CATEGORY(lcHotKeys, "hotkeys")

constexpr std::uint64_t usableModifiers = ZentropeShortcut::capsLock | ZentropeShortcut::shift |
                                          ZentropeShortcut::control | ZentropeShortcut::option |
                                          ZentropeShortcut::command;

struct Claim {
    ZentropeShortcutAction action;
    ZentropeShortcut shortcut;
};

// The usable shortcuts in the actions' order: the first of each key and modifiers claims it,
// every later one with the same pair is a duplicate of that first one.
template <typename OnClaim, typename OnDuplicate>
void walkShortcuts(const GlobalShortcutManager::Shortcuts& shortcuts, OnClaim onClaim, OnDuplicate onDuplicate) {
    std::vector<Claim> claims;
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) {
        auto configured = shortcuts.find(action);
        // An unusable shortcut is skipped before the search, so it neither claims its keys nor
        // counts as a duplicate.
        if (configured == shortcuts.end() || !GlobalShortcutManager::isUsable(configured->second)) continue;
        const ZentropeShortcut& shortcut = configured->second;
        auto claimed = std::ranges::find(claims, shortcut, &Claim::shortcut);
        if (claimed != claims.end()) {
            // Passes the claiming action, so three actions sharing a shortcut give (first, second)
            // and (first, third), not (second, third).
            onDuplicate(claimed->action, action);
        } else {
            claims.push_back({action, shortcut});
            onClaim(action, shortcut);
        }
    }
}

} // namespace

GlobalShortcutManager::GlobalShortcutManager(std::shared_ptr<platform::HotKeys> hotKeys)
    : hotKeys_(hotKeys ? std::move(hotKeys) : platform::HotKeys::standard()),
      self_(std::make_shared<GlobalShortcutManager*>(this)) {}

// Clearing the shared pointer's target after stop covers a callback that has already locked self_
// and would otherwise find a dangling manager.
GlobalShortcutManager::~GlobalShortcutManager() {
    stop();
    *self_ = nullptr;
}

bool GlobalShortcutManager::isUsable(const ZentropeShortcut& shortcut) {
    return shortcut.keyCode < 128 && (shortcut.modifiers & usableModifiers) != 0;
}

std::uint32_t GlobalShortcutManager::identifier(ZentropeShortcutAction action) {
    auto cases = allCases<ZentropeShortcutAction>();
    // Adding 1 leaves 0 free as a value that belongs to no action; the second action gets 2.
    // handle undoes it by subtracting 1.
    return static_cast<std::uint32_t>(std::ranges::find(cases, action) - cases.begin()) + 1;
}

std::vector<ShortcutRegistrationIssue> GlobalShortcutManager::validationIssues(const Shortcuts& shortcuts) {
    std::vector<ShortcutRegistrationIssue> issues;
    walkShortcuts(
        shortcuts, [](ZentropeShortcutAction, const ZentropeShortcut&) {},
        [&issues](ZentropeShortcutAction first, ZentropeShortcutAction second) {
            issues.push_back(ShortcutRegistrationIssue::duplicate(first, second));
        });
    return issues;
}

// The press handler goes in before the hot keys because registerShortcuts registers nothing once
// eventHandlerIssue_ is set.
void GlobalShortcutManager::start(Handler handler, const Shortcuts& shortcuts) {
    handler_ = std::move(handler);
    configuredShortcuts_ = shortcuts;
    isSuspended_ = false;
    installHandlerIfNeeded();
    registerShortcuts(configuredShortcuts_);
}

void GlobalShortcutManager::installHandlerIfNeeded() {
    if (handlerInstalled_) return;
    // hotKeys_ is shared and may outlive the manager, so its callback holds a weak pointer instead
    // of this.
    std::weak_ptr<GlobalShortcutManager*> weak = self_;
    const std::int32_t status = hotKeys_->installHandler([weak](std::uint32_t id) {
        if (auto self = weak.lock(); self && *self) (*self)->handle(id);
    });
    if (status != 0) {
        qCWarning(lcHotKeys).noquote() << QStringLiteral("Could not listen for global shortcuts (status %1)").arg(status);
        eventHandlerIssue_ = ShortcutRegistrationIssue::handlerFailed(status);
        issues_ = {*eventHandlerIssue_};
        return;
    }
    handlerInstalled_ = true;
}

void GlobalShortcutManager::unregisterAll() {
    // registeredHotKeys_ holds just the successful registrations, so a refused hot key is not
    // withdrawn here.
    for (ZentropeShortcutAction action : registeredHotKeys_) hotKeys_->unregisterHotKey(identifier(action));
    registeredHotKeys_.clear();
}

void GlobalShortcutManager::registerShortcuts(const Shortcuts& shortcuts) {
    // The old hot keys go first because the new ones reuse the same identifiers.
    unregisterAll();
    issues_.clear();
    if (eventHandlerIssue_) issues_.push_back(*eventHandlerIssue_);
    const std::vector<ShortcutRegistrationIssue> duplicates = validationIssues(shortcuts);
    issues_.insert(issues_.end(), duplicates.begin(), duplicates.end());
    // Duplicates are still reported without a press handler, but a hot key would have nowhere to
    // deliver its presses.
    if (eventHandlerIssue_) return;

    walkShortcuts(
        shortcuts,
        [this](ZentropeShortcutAction action, const ZentropeShortcut& shortcut) {
            const std::int32_t status =
                hotKeys_->registerHotKey(identifier(action), shortcut.keyCode, shortcut.carbonModifiers());
            // A refusal is recorded and the walk goes on, so one taken shortcut doesn't stop the
            // later ones.
            if (status == 0) {
                registeredHotKeys_.push_back(action);
            } else {
                issues_.push_back(ShortcutRegistrationIssue::registrationFailed(action, status));
                qCWarning(lcHotKeys).noquote() << QStringLiteral("Could not register %1 for %2 (status %3)")
                                                      .arg(shortcut.displayName(), rawValue(action))
                                                      .arg(status);
            }
        },
        [](ZentropeShortcutAction, ZentropeShortcutAction) {});
}

void GlobalShortcutManager::reload(const Shortcuts& shortcuts) {
    configuredShortcuts_ = shortcuts;
    if (!isSuspended_) {
        registerShortcuts(configuredShortcuts_);
        return;
    }
    // Nothing is registered while suspended, so earlier refusals are dropped from the list; resume
    // finds out anew which ones are refused.
    issues_.clear();
    if (eventHandlerIssue_) issues_.push_back(*eventHandlerIssue_);
    const std::vector<ShortcutRegistrationIssue> duplicates = validationIssues(shortcuts);
    issues_.insert(issues_.end(), duplicates.begin(), duplicates.end());
}

void GlobalShortcutManager::suspend() {
    if (isSuspended_) return;
    isSuspended_ = true;
    unregisterAll();
}

void GlobalShortcutManager::resume() {
    // Without this check a resume after stop would go on to register and would clear the issues
    // that stop leaves in place.
    if (!isSuspended_) return;
    isSuspended_ = false;
    registerShortcuts(configuredShortcuts_);
}

void GlobalShortcutManager::stop() {
    unregisterAll();
    if (handlerInstalled_) hotKeys_->removeHandler();
    handlerInstalled_ = false;
    eventHandlerIssue_.reset();
    configuredShortcuts_.clear();
    isSuspended_ = false;
    // A press still in the queue finds handler_ empty and is dropped.
    handler_ = nullptr;
}

void GlobalShortcutManager::handle(std::uint32_t actionIdentifier) {
    if (isSuspended_) return;
    auto cases = allCases<ZentropeShortcutAction>();
    // With seven actions, 1 to 7 pass and become indexes 0 to 6, while 0 and 8 are ignored.
    if (actionIdentifier == 0 || actionIdentifier > cases.size()) return;
    const ZentropeShortcutAction action = cases[actionIdentifier - 1];
    // The manager can be stopped or destroyed before the queued call runs, so the call checks the
    // pointer, its target and handler_ again.
    std::weak_ptr<GlobalShortcutManager*> weak = self_;
    platform::mainAsync([weak, action] {
        auto self = weak.lock();
        if (!self || !*self || !(*self)->handler_) return;
        (*self)->handler_(action);
    });
}

} // namespace zentrope

/*
 * Drives the manager against FakeHotKeys, which records registrations, can be told to refuse a key
 * code or the press handler, and lets a test simulate a press by identifier. Expected
 * registrations are maps from identifier to key code and registration modifiers. Presses are
 * delivered through the main queue, so tests that expect one, or expect it to be dropped, spin the
 * event loop before looking at the recorded actions.
 */
#include "GlobalShortcutManager.h"

#include "FakeHotKeys.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::FakeHotKeys;
using Action = ZentropeShortcutAction;
using Issue = ShortcutRegistrationIssue;

// Registers as 0x900, which is 0x100 for Command plus 0x800 for Option.
constexpr std::uint64_t commandOption = ZentropeShortcut::command | ZentropeShortcut::option;

// Fills in every action, so a test can change single entries and still know that the other
// defaults are registered.
GlobalShortcutManager::Shortcuts defaults() {
    GlobalShortcutManager::Shortcuts shortcuts;
    for (Action action : allCases<Action>()) shortcuts[action] = defaultShortcut(action);
    return shortcuts;
}

// The test keeps its own reference to the fake, so it can still inspect it after the manager is
// destroyed.
struct GlobalShortcutManagerTest : ::testing::Test {
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    std::vector<Action> pressed;
    GlobalShortcutManager::Handler handler = [this](Action action) { pressed.push_back(action); };
};

// The keys 1 to 7 of the expected map are the identifiers in the actions' order. The key codes
// beside them aren't in rising order: 23 comes before 22.
TEST_F(GlobalShortcutManagerTest, startRegistersEveryDefaultUnderItsPositionWithTheRegistrationModifiers) {
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, defaults());

    const std::map<std::uint32_t, FakeHotKeys::Registration> expected{
        {1, {18, 0x900}}, {2, {19, 0x900}}, {3, {20, 0x900}}, {4, {21, 0x900}},
        {5, {23, 0x900}}, {6, {22, 0x900}}, {7, {29, 0x900}}};
    EXPECT_EQ(hotKeys->registered, expected);
    EXPECT_TRUE(manager.issues().empty());
    EXPECT_FALSE(manager.isSuspended());
}

TEST_F(GlobalShortcutManagerTest, onlyUsableShortcutsRegisterAndUnusableOnesRaiseNoIssue) {
    struct Case {
        const char* name;
        ZentropeShortcut shortcut;
        // Empty when the shortcut must not be registered.
        std::optional<FakeHotKeys::Registration> registration;
    };
    const Case cases[] = {
        {"caps lock alone", {18, ZentropeShortcut::capsLock}, FakeHotKeys::Registration{18, 0x400}},
        {"control and shift", {18, ZentropeShortcut::control | ZentropeShortcut::shift}, FakeHotKeys::Registration{18, 0x1200}},
        {"key code 127", {127, ZentropeShortcut::command}, FakeHotKeys::Registration{127, 0x100}},
        {"key code 128", {128, ZentropeShortcut::command}, std::nullopt},
        {"no modifier", {18, 0}, std::nullopt},
        // Only the function key's bit: not one of the five modifiers.
        {"function key only", {18, 0x800000}, std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A new fake and manager for each case keep an earlier registration from hiding a missing
        // one.
        auto fake = std::make_shared<FakeHotKeys>();
        GlobalShortcutManager manager(fake);
        manager.start(handler, {{Action::area, item.shortcut}});
        if (item.registration) {
            // Area is the one configured action, yet its identifier is 2: identifiers follow the
            // full list of actions, not the configured shortcuts.
            EXPECT_EQ(fake->registered, (std::map<std::uint32_t, FakeHotKeys::Registration>{{2, *item.registration}}));
        } else {
            EXPECT_TRUE(fake->registered.empty());
        }
        EXPECT_TRUE(manager.issues().empty());
    }
}

// Window and Show Preview take Area's shortcut and both are reported against Area, the first
// claimant. Scrolling moves to key code 19, which Area also uses, but with Command and Shift
// instead of Command and Option, so it still registers.
TEST_F(GlobalShortcutManagerTest, sharedShortcutsRegisterOnceForTheEarliestActionAndReportEachLaterOne) {
    auto shortcuts = defaults();
    shortcuts[Action::window] = shortcuts[Action::area];
    shortcuts[Action::showPreview] = shortcuts[Action::area];
    // Same key, other modifiers: not a duplicate.
    shortcuts[Action::scrolling] = {19, ZentropeShortcut::command | ZentropeShortcut::shift};
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, shortcuts);

    EXPECT_EQ(manager.issues(), (std::vector<Issue>{Issue::duplicate(Action::area, Action::window),
                                                    Issue::duplicate(Action::area, Action::showPreview)}));
    // The static check gives the same list because no registration was refused and the press
    // handler was installed.
    EXPECT_EQ(GlobalShortcutManager::validationIssues(shortcuts), manager.issues());
    EXPECT_EQ(hotKeys->registered.count(GlobalShortcutManager::identifier(Action::area)), 1u);
    EXPECT_EQ(hotKeys->registered.count(GlobalShortcutManager::identifier(Action::window)), 0u);
    EXPECT_EQ(hotKeys->registered.count(GlobalShortcutManager::identifier(Action::scrolling)), 1u);
    EXPECT_EQ(manager.issues().front().message(), "Capture Area and Capture Window use the same shortcut.");
}

TEST_F(GlobalShortcutManagerTest, aRefusedHotKeyIsReportedAfterTheDuplicatesWhileTheOthersRegister) {
    // Key code 21 is Window's default, so the fake answers that one registration with status 10.
    hotKeys->refusedKeyCodes[21] = 10;
    auto shortcuts = defaults();
    shortcuts[Action::showPreview] = shortcuts[Action::fullDisplay];
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, shortcuts);

    // Window comes before Show Preview in the actions' order, yet its refusal is listed second,
    // because duplicates are collected before any registration is tried.
    EXPECT_EQ(manager.issues(), (std::vector<Issue>{Issue::duplicate(Action::fullDisplay, Action::showPreview),
                                                    Issue::registrationFailed(Action::window, 10)}));
    EXPECT_EQ(manager.issues().back().message(),
              "Capture Window: another application already uses this shortcut. Choose a different one.");
    // Seven defaults, less the duplicate Show Preview and the refused Window, leave five.
    EXPECT_EQ(hotKeys->registered.size(), 5u);
}

// Duplicates are still found when the press handler fails, and they follow that failure in the
// list.
TEST_F(GlobalShortcutManagerTest, aHandlerThatCannotBeInstalledIsItsOwnIssueAndNothingRegisters) {
    hotKeys->handlerStatus = -1;
    auto shortcuts = defaults();
    shortcuts[Action::window] = shortcuts[Action::area];
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, shortcuts);

    EXPECT_EQ(manager.issues(), (std::vector<Issue>{Issue::handlerFailed(-1), Issue::duplicate(Action::area, Action::window)}));
    EXPECT_TRUE(hotKeys->registered.empty());
    EXPECT_FALSE(manager.issues().front().message().contains(title(Action::showPreview)));

    // The failure stays until stop, even across reloads.
    manager.reload(defaults());
    // The duplicate is gone because the defaults differ from each other; the handler failure is
    // added again from the kept issue.
    EXPECT_EQ(manager.issues(), std::vector<Issue>{Issue::handlerFailed(-1)});
    // stop forgets the kept failure, so the next start can install the handler and register all
    // seven.
    manager.stop();
    hotKeys->handlerStatus = 0;
    manager.start(handler, defaults());
    EXPECT_TRUE(manager.issues().empty());
    EXPECT_EQ(hotKeys->registered.size(), 7u);
}

TEST_F(GlobalShortcutManagerTest, suspendWithdrawsAndResumeRegistersTheShortcutsReloadedMeanwhile) {
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, defaults());
    manager.suspend();
    EXPECT_TRUE(manager.isSuspended());
    EXPECT_TRUE(hotKeys->registered.empty());

    auto reloaded = defaults();
    // Key code 0 is a valid key, since isUsable sets just an upper limit. Giving it to both
    // actions makes a duplicate that exists in the reloaded shortcuts but not in the defaults.
    reloaded[Action::area] = {0, commandOption};
    reloaded[Action::window] = {0, commandOption};
    manager.reload(reloaded);
    EXPECT_TRUE(hotKeys->registered.empty());
    // The issues follow the reload at once, although no hot key is registered until resume.
    EXPECT_EQ(manager.issues(), std::vector<Issue>{Issue::duplicate(Action::area, Action::window)});

    manager.suspend();
    EXPECT_TRUE(hotKeys->registered.empty());
    manager.resume();
    EXPECT_FALSE(manager.isSuspended());
    // Area, identifier 2, comes back with the reloaded key, while its duplicate Window, identifier
    // 4, stays out.
    EXPECT_EQ(hotKeys->registered.at(2), (FakeHotKeys::Registration{0, 0x900}));
    EXPECT_EQ(hotKeys->registered.count(4), 0u);

    const auto before = hotKeys->registered;
    // A second resume returns early and leaves the registrations as they are.
    manager.resume();
    EXPECT_EQ(hotKeys->registered, before);
    // Suspending withdraws the hot keys but leaves the press handler installed, so resume doesn't
    // install it again.
    EXPECT_EQ(hotKeys->installCount, 1);
}

TEST_F(GlobalShortcutManagerTest, pressesReachTheHandlerOnALaterMainQueueTurnAndOnlyForKnownIdentifiers) {
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, defaults());
    // 0 and 8 lie just outside the seven identifiers and are dropped; 2 and 7 are Area and Show
    // Preview.
    for (std::uint32_t id : {0u, 2u, 7u, 8u}) hotKeys->press(id);
    // Still empty, because handle queues the call instead of making it directly.
    EXPECT_TRUE(pressed.empty());
    testing::spinEventLoop();
    EXPECT_EQ(pressed, (std::vector<Action>{Action::area, Action::showPreview}));

    pressed.clear();
    manager.suspend();
    // The press is refused in handle while suspended, so nothing is queued that the following
    // resume could let through.
    hotKeys->press(1);
    manager.resume();
    testing::spinEventLoop();
    EXPECT_TRUE(pressed.empty());
}

// The two halves reach different checks: after stop the manager exists but has no handler, and
// after reset the manager itself is gone.
TEST_F(GlobalShortcutManagerTest, aPressQueuedBeforeStopOrDestructionIsDropped) {
    auto manager = std::make_unique<GlobalShortcutManager>(hotKeys);
    manager->start(handler, defaults());
    hotKeys->press(1);
    manager->stop();
    testing::spinEventLoop();
    EXPECT_TRUE(pressed.empty());

    manager->start(handler, defaults());
    hotKeys->press(1);
    manager.reset();
    testing::spinEventLoop();
    EXPECT_TRUE(pressed.empty());
    // The destructor runs stop, which also removes the callback from the fake that outlives the
    // manager.
    EXPECT_FALSE(hotKeys->handler);
}

TEST_F(GlobalShortcutManagerTest, stopReleasesEverythingButKeepsTheLastIssues) {
    auto shortcuts = defaults();
    shortcuts[Action::window] = shortcuts[Action::area];
    GlobalShortcutManager manager(hotKeys);
    manager.start(handler, shortcuts);
    // Stopping from the suspended state shows that stop clears that state too.
    manager.suspend();
    manager.stop();

    EXPECT_TRUE(hotKeys->registered.empty());
    EXPECT_FALSE(hotKeys->handler);
    EXPECT_FALSE(manager.isSuspended());
    // Neither suspend nor stop touches the issues, so the duplicate found by start is still there.
    EXPECT_EQ(manager.issues(), std::vector<Issue>{Issue::duplicate(Action::area, Action::window)});
    // Nothing configured any more: resuming registers nothing.
    manager.resume();
    EXPECT_TRUE(hotKeys->registered.empty());
}

} // namespace
} // namespace zentrope

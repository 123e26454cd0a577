/*
 * Drives X11HotKeys against a live X server, with a second client, the peer, doing the typing. The
 * fixture installs one handler that appends reported ids to a list; a test registers a chord, lets
 * the peer type it, then runs the event loop and compares the list. Two tests at the end use no
 * fixture, since they look only at return values and at the modifier mapping.
 */
#include "X11HotKeys.h"

#include "TestSupport.h"
#include "XcbConnection.h"

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zentrope::platform {
namespace {

// X keycodes of the evdev keyboard model, which Xvfb uses as well.
constexpr std::uint8_t controlLeft = 37;
constexpr std::uint8_t altLeft = 64;
constexpr std::uint8_t shiftLeft = 50;
constexpr std::uint8_t numLock = 77;
constexpr std::uint8_t digitNine = 18;
constexpr std::uint8_t digitZero = 19;
constexpr std::uint32_t macDigitNine = 25;
constexpr std::uint32_t macDigitZero = 29;
// Chords the application's own defaults do not use, so that a running instance is not hit.
constexpr std::uint32_t chord = HotKeys::commandKey | HotKeys::optionKey | HotKeys::shiftKey;

// Another client: types through XTest and may grab keys of its own.
struct Peer {
    std::unique_ptr<xcb::Connection> connection = xcb::Connection::open();

    // Only queues the fake event with no delay; the caller has to sync the connection afterwards,
    // as chord() does, so that the events reach the server.
    void key(std::uint8_t keycode, bool down) const {
        xcb_test_fake_input(connection->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }
    // Presses in the given order and releases in reverse, so modifiers listed first are already
    // down when the last key goes down and stay down until it is up.
    void chord(const std::vector<std::uint8_t>& keys) const {
        for (std::uint8_t keycode : keys) key(keycode, true);
        for (auto keycode = keys.rbegin(); keycode != keys.rend(); ++keycode) key(*keycode, false);
        xcb::sync(connection->get(), xcb::deadlineFromNow());
    }
    void toggleNumLock() const { chord({numLock}); }
    // X grabs match the modifier state exactly, so this takes the key with these modifiers only
    // and leaves its other combinations free.
    void grab(std::uint8_t keycode, std::uint16_t modifiers) const {
        xcb_grab_key(connection->get(), 1, connection->root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb::sync(connection->get(), xcb::deadlineFromNow());
    }
};

struct X11HotKeysTest : ::testing::Test {
    Peer peer;
    X11HotKeys hotKeys;
    std::vector<std::uint32_t> presses;

    void SetUp() override {
        ASSERT_TRUE(peer.connection) << "needs an X server";
        ASSERT_EQ(hotKeys.installHandler([this](std::uint32_t id) { presses.push_back(id); }), 0);
    }
    // Waits up to 5 s for a first press, then runs the loop 100 ms more so that a duplicate would
    // show: {1} passes, {1, 1} fails. Clearing the list lets a test call it again.
    bool pressedOnce(std::uint32_t id) {
        const bool arrived = testing::waitUntil([&] { return !presses.empty(); }, std::chrono::seconds(5));
        testing::spinEventLoop(std::chrono::milliseconds(100));
        const bool exact = arrived && presses == std::vector<std::uint32_t>{id};
        presses.clear();
        return exact;
    }
};

TEST_F(X11HotKeysTest, aGrabbedChordReachesTheHandlerWhateverTheNumLockState) {
    ASSERT_EQ(hotKeys.registerHotKey(1, macDigitNine, chord), 0);

    peer.chord({controlLeft, altLeft, shiftLeft, digitNine});
    EXPECT_TRUE(pressedOnce(1));

    // Num Lock adds its own bit to the modifier state, which an exact grab would not match. The
    // second toggle puts the shared server state back.
    peer.toggleNumLock();
    peer.chord({controlLeft, altLeft, shiftLeft, digitNine});
    peer.toggleNumLock();
    EXPECT_TRUE(pressedOnce(1));

    // Other modifiers are another chord; an unregistered key nothing.
    peer.chord({altLeft, shiftLeft, digitNine});
    hotKeys.unregisterHotKey(1);
    peer.chord({controlLeft, altLeft, shiftLeft, digitNine});
    // Absence cannot be waited for, so the loop runs for a fixed time; one wait covers both the
    // chord without Control and the one typed after unregistering.
    testing::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_TRUE(presses.empty());
}

TEST_F(X11HotKeysTest, aHeldChordFiresOnce) {
    ASSERT_EQ(hotKeys.registerHotKey(1, macDigitNine, chord), 0);
    for (std::uint8_t keycode : {controlLeft, altLeft, shiftLeft, digitNine}) peer.key(keycode, true);
    xcb::sync(peer.connection->get(), xcb::deadlineFromNow());
    // Longer than the server's delay before a held key repeats.
    testing::spinEventLoop(std::chrono::milliseconds(1200));
    for (std::uint8_t keycode : {digitNine, shiftLeft, altLeft, controlLeft}) peer.key(keycode, false);
    xcb::sync(peer.connection->get(), xcb::deadlineFromNow());
    EXPECT_TRUE(pressedOnce(1));
}

TEST_F(X11HotKeysTest, aKeyAnotherClientHoldsIsRefusedAndFreesNothingOfIts) {
    // The same combination that chord maps to: Control, Mod1 and Shift.
    peer.grab(digitZero, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(hotKeys.registerHotKey(2, macDigitZero, chord), HotKeys::keyTakenStatus);
    // The same key with other modifiers is free.
    EXPECT_EQ(hotKeys.registerHotKey(3, macDigitZero, HotKeys::commandKey | HotKeys::shiftKey), 0);
}

TEST(X11HotKeys, keyCodesWithoutAKeyAreRefused) {
    X11HotKeys hotKeys;
    // 0x34 is no key on the ANSI layout.
    EXPECT_EQ(hotKeys.registerHotKey(1, 0x34, HotKeys::commandKey), HotKeys::noSuchKeyStatus);
}

TEST(X11HotKeys, modifiersMapByPhysicalPlace) {
    // The command bit becomes X's Control, while the controlKey bit in the next check belongs to
    // Mod4.
    EXPECT_EQ(X11HotKeys::xModifiers(HotKeys::commandKey | HotKeys::optionKey), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    EXPECT_EQ(X11HotKeys::xModifiers(HotKeys::controlKey | HotKeys::shiftKey | HotKeys::capsLockKey),
              XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK);
}

} // namespace
} // namespace zentrope::platform

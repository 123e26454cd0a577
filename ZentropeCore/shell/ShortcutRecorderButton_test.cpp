/*
 * Drives a ShortcutRecorderButton in a real window with synthetic mouse and key events, then
 * compares its text, its recording state and the callbacks it made. Each test builds its own
 * Recorder, whose vectors collect the reported shortcuts and the recording changes in order. A
 * click has to start recording before a key counts, and one session should log true, then false.
 * Key events carry an X keycode beside the Qt key, while the expected shortcuts use a different
 * key numbering.
 */
#include "ShortcutRecorderButton.h"

#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace zentrope {
namespace {

// X keycodes of the evdev keyboard, as the desktop reports them in key events.
constexpr quint32 xEscape = 9;
// The recorded shortcuts number keys differently: the tests expect 11 to become 19, 38 to become 0
// and 71 to become 96.
constexpr quint32 xTwo = 11;
constexpr quint32 xA = 38;
constexpr quint32 xF5 = 71;
// Caps Lock's bit in the X modifier state. Qt::KeyboardModifiers has no flag for it, so it can
// only travel in the event's native modifiers.
constexpr quint32 xLock = 0x2;

// sendEvent delivers at once and returns after the button has handled the key, so a test can check
// the outcome on its next line.
void press(QWidget* target, quint32 xKeycode, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xState = 0) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, xKeycode, 0, xState);
    QApplication::sendEvent(target, &event);
}

struct Recorder {
    // Declared before the window, which may report a last focus change as it goes.
    std::vector<std::optional<ZentropeShortcut>> results;
    std::vector<bool> recordingChanges;
    QWidget window;
    ShortcutRecorderButton* button;
    QPushButton* other;

    Recorder() {
        // Key 18 with command and option is what the tests later read as "Ctrl+Alt+1". The window
        // is the parent and deletes both buttons.
        button = new ShortcutRecorderButton(ZentropeShortcut(18, ZentropeShortcut::command | ZentropeShortcut::option),
                                            QStringLiteral("Capture Full Display shortcut"), &window);
        button->onShortcutChanged = [this](std::optional<ZentropeShortcut> shortcut) { results.push_back(shortcut); };
        button->onRecordingChanged = [this](bool recording) { recordingChanges.push_back(recording); };
        other = new QPushButton(&window);
        other->move(0, 40);
        window.show();
        // Focus changes reach widgets only in an active window, and the "focus lost" case depends
        // on one.
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }

    void click() { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST(ShortcutRecorderButton, RecordsAKeyWithAModifier) {
    Recorder recorder;
    EXPECT_EQ(recorder.button->text(), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(recorder.button->accessibleName(), QStringLiteral("Capture Full Display shortcut"));
    recorder.click();
    ASSERT_TRUE(recorder.button->isRecording());
    EXPECT_EQ(recorder.button->text(), L(QStringLiteral("Type shortcut…")));
    recorder.click();
    EXPECT_EQ(recorder.recordingChanges, std::vector<bool>{true}) << "a click while recording changes nothing";

    press(recorder.button, xA, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(recorder.button->isRecording()) << "a key without a modifier keeps recording";

    press(recorder.button, xTwo, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    // Control is recorded as command here; the Meta key is the one recorded as control, as a later
    // test shows.
    const ZentropeShortcut expected(19, ZentropeShortcut::command | ZentropeShortcut::shift);
    EXPECT_FALSE(recorder.button->isRecording());
    EXPECT_EQ(recorder.button->shortcut(), expected);
    EXPECT_EQ(recorder.button->text(), expected.displayName());
    EXPECT_EQ(recorder.results, (std::vector<std::optional<ZentropeShortcut>>{expected}));
    EXPECT_EQ(recorder.recordingChanges, (std::vector<bool>{true, false}));
}

TEST(ShortcutRecorderButton, EscapeAndCancellingKeepTheShortcut) {
    // Escape reports an empty result, while cancelling and losing focus report nothing. In all
    // three cases the old shortcut stays on the button. Escape is sent with Ctrl held, a modifier
    // that would let another key be recorded.
    const struct {
        const char* name;
        std::function<void(Recorder&)> end;
        std::vector<std::optional<ZentropeShortcut>> results;
    } cases[] = {
        {"escape", [](Recorder& r) { press(r.button, xEscape, Qt::Key_Escape, Qt::ControlModifier); }, {std::nullopt}},
        {"cancel", [](Recorder& r) { r.button->cancelRecording(); }, {}},
        {"focus lost", [](Recorder& r) { r.other->setFocus(); }, {}},
    };
    for (const auto& test : cases) {
        Recorder recorder;
        recorder.click();
        test.end(recorder);
        EXPECT_FALSE(recorder.button->isRecording()) << test.name;
        EXPECT_EQ(recorder.button->text(), QStringLiteral("Ctrl+Alt+1")) << test.name;
        EXPECT_EQ(recorder.results, test.results) << test.name;
        EXPECT_EQ(recorder.recordingChanges, (std::vector<bool>{true, false})) << test.name;
    }
}

TEST(ShortcutRecorderButton, ClaimsCombinationsThatAreShortcutsElsewhere) {
    Recorder recorder;
    recorder.click();
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier, 24, 0, 0);
    // A new event starts out accepted, so it is ignored first; only the button can then make the
    // final check pass. Accepting a ShortcutOverride makes Qt deliver the key as a normal press
    // instead of triggering a shortcut.
    override.ignore();
    QApplication::sendEvent(recorder.button, &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST(ShortcutRecorderButton, RefusesShiftOrCapsLockAloneExceptOnFunctionKeys) {
    Recorder recorder;
    std::vector<QString> refusals;
    recorder.button->onRefused = [&](const QString& reason) { refusals.push_back(reason); };
    recorder.click();
    // Shift, Caps Lock and both together are each refused once, and recording goes on after every
    // refusal.
    press(recorder.button, xA, Qt::Key_A, Qt::ShiftModifier);
    press(recorder.button, xA, Qt::Key_A, Qt::NoModifier, xLock);
    press(recorder.button, xA, Qt::Key_A, Qt::ShiftModifier, xLock);
    EXPECT_TRUE(recorder.button->isRecording());
    EXPECT_TRUE(recorder.results.empty());
    // An assertion, not an expectation, because the next line indexes the vector.
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("Ctrl, Alt or Super")));

    press(recorder.button, xF5, Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0], ZentropeShortcut(96, ZentropeShortcut::shift));

    recorder.click();
    // Shift is allowed once another modifier joins it; the refusal count stays at 3.
    press(recorder.button, xA, Qt::Key_A, Qt::ShiftModifier | Qt::MetaModifier);
    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.results[1], ZentropeShortcut(0, ZentropeShortcut::shift | ZentropeShortcut::control));
    EXPECT_EQ(refusals.size(), 3u);
}

} // namespace
} // namespace zentrope

/*
 * Drives the hotkeys pane of a preferences window through its recorder buttons and checks what
 * comes out: the status line, the stored shortcuts and the callbacks. The fixture's connect()
 * plays the application: it makes the controller, logs each set of shortcuts sent for registration
 * and answers with the issues the test has put in place. Tests start a recording with a mouse
 * click, then hand the recorder's callback a result or send it a key event, and compare the logs
 * afterwards.
 */
#include "PreferencesWindowTesting.h"

#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::PreferencesWindowFixture;

// The modifiers of the default shortcuts: the tests below expect key 18 with these for the full
// display and key 19 for the area.
constexpr std::uint64_t optionCommand = ZentropeShortcut::option | ZentropeShortcut::command;

struct HotkeysFixture : PreferencesWindowFixture {
    std::vector<ZentropePreferencesStore::Shortcuts> registrations;
    // The reply to the next registration, not a log: a test may change it after connect(), because
    // the callback reads it at each call.
    std::vector<ShortcutRegistrationIssue> issues;
    std::vector<bool> recordingChanges;

    PreferencesWindowController& connect() {
        PreferencesWindowController& controller = make();
        // The callbacks capture the fixture itself, so it must stay in place for as long as the
        // controller can call them.
        controller.onShortcutsChanged = [this](const ZentropePreferencesStore::Shortcuts& shortcuts) {
            registrations.push_back(shortcuts);
            return issues;
        };
        controller.onShortcutRecordingChanged = [this](bool recording) { recordingChanges.push_back(recording); };
        return controller;
    }
    ShortcutRecorderButton* button(ZentropeShortcutAction action) { return controller->recorderButtons().at(action); }
    QString status() const { return controls().shortcutStatusLabel->text(); }
    // A recording that ends with the shortcut.
    void record(ZentropeShortcutAction action, const ZentropeShortcut& shortcut) {
        // The click puts the recorder into recording; its callback is then called directly, so the
        // result doesn't depend on how key events are translated.
        ShortcutRecorderButton* recorder = button(action);
        QTest::mouseClick(recorder, Qt::LeftButton);
        recorder->onShortcutChanged(shortcut);
    }
};

TEST(HotkeysPreferencesPane, StatusLineBeforeAndAfterTheApplicationConnects) {
    HotkeysFixture fixture;
    // Made without connect(), so no registration callback is set and the status line must show its
    // waiting text.
    fixture.make();
    EXPECT_EQ(fixture.status(), L(QStringLiteral("Shortcuts will register when Zentrope starts.")));
    PreferencesWindowController& controller = fixture.connect();
    controller.refreshShortcutStatus();
    EXPECT_EQ(fixture.status(), L(QStringLiteral("All global shortcuts are registered.")));
    // The height with one line of status, kept as the baseline for the longer status below.
    const int oneLine = *controller.preferredHeight(PreferencesPane::hotkeys);

    // Four issues give four lines of text, so the pane must be measured again and come out higher
    // than with one line.
    fixture.issues = {ShortcutRegistrationIssue::duplicate(ZentropeShortcutAction::area, ZentropeShortcutAction::window),
                      ShortcutRegistrationIssue::registrationFailed(ZentropeShortcutAction::recording, 10),
                      ShortcutRegistrationIssue::registrationFailed(ZentropeShortcutAction::scrolling, 10),
                      ShortcutRegistrationIssue::registrationFailed(ZentropeShortcutAction::showPreview, 10)};
    controller.refreshShortcutStatus();
    QStringList lines;
    for (const auto& issue : fixture.issues) lines.append(issue.message());
    EXPECT_EQ(fixture.status(), lines.join(QLatin1Char('\n')));
    EXPECT_GT(*controller.preferredHeight(PreferencesPane::hotkeys), oneLine);
}

TEST(HotkeysPreferencesPane, AConflictIsRefusedAndNothingIsStored) {
    HotkeysFixture fixture;
    fixture.connect();
    // Key 19 with these modifiers is the area's default, so giving it to the full display is a
    // conflict even though nothing was ever stored.
    const ZentropeShortcut areaShortcut(19, optionCommand);
    fixture.record(ZentropeShortcutAction::fullDisplay, areaShortcut);
    EXPECT_EQ(fixture.status(), LF(QStringLiteral("%1$@ conflicts with %2$@. Choose a different shortcut."),
                                   title(ZentropeShortcutAction::fullDisplay), title(ZentropeShortcutAction::area)));
    // The refused recording leaves the button at its previous shortcut, key 18.
    EXPECT_EQ(fixture.button(ZentropeShortcutAction::fullDisplay)->shortcut(), ZentropeShortcut(18, optionCommand));
    // An invalid value means the key is absent: the refusal must not even write the unchanged
    // shortcuts.
    EXPECT_FALSE(fixture.defaults->value(ZentropePreferencesStore::shortcutsKey).isValid());
    EXPECT_TRUE(fixture.registrations.empty());
}

TEST(HotkeysPreferencesPane, ANewOrSameShortcutIsStoredAndRegistered) {
    // The second case is the shortcut the full display already has. It must not count as a
    // conflict with itself, and it is stored and registered like a new one.
    for (const ZentropeShortcut shortcut : {ZentropeShortcut(0, ZentropeShortcut::command | ZentropeShortcut::shift),
                                            ZentropeShortcut(18, optionCommand)}) {
        HotkeysFixture fixture;
        fixture.connect();
        fixture.record(ZentropeShortcutAction::fullDisplay, shortcut);
        EXPECT_EQ(fixture.store().shortcuts().at(ZentropeShortcutAction::fullDisplay), shortcut);
        EXPECT_TRUE(fixture.defaults->value(ZentropePreferencesStore::shortcutsKey).isValid());
        // Asserted rather than expected, because the next line indexes the first entry.
        ASSERT_EQ(fixture.registrations.size(), 2u) << "once for the change, once for the status";
        EXPECT_EQ(fixture.registrations[0].at(ZentropeShortcutAction::fullDisplay), shortcut);
        EXPECT_EQ(fixture.status(), L(QStringLiteral("All global shortcuts are registered.")));
    }
}

TEST(HotkeysPreferencesPane, EscapeLeavesStoredShortcutAndStatusAlone) {
    HotkeysFixture fixture;
    fixture.connect();
    // A marker text that no refresh would produce, so any rewriting of the status line shows up.
    fixture.controls().shortcutStatusLabel->setText(QStringLiteral("earlier"));
    ShortcutRecorderButton* recorder = fixture.button(ZentropeShortcutAction::area);
    QTest::mouseClick(recorder, Qt::LeftButton);
    // An empty optional stands for a recording that ended without a shortcut.
    recorder->onShortcutChanged(std::nullopt);
    EXPECT_EQ(recorder->shortcut(), ZentropeShortcut(19, optionCommand));
    EXPECT_EQ(fixture.status(), QStringLiteral("earlier"));
    EXPECT_TRUE(fixture.registrations.empty());
}

TEST(HotkeysPreferencesPane, RestoreDefaultsEndsTheRecordingFirst) {
    HotkeysFixture fixture;
    // Stored before connect() makes the controller, so the window's button must come up with this
    // value instead of its default.
    fixture.store().setShortcuts({{ZentropeShortcutAction::window, ZentropeShortcut(0, ZentropeShortcut::command)}});
    fixture.connect();
    EXPECT_EQ(fixture.button(ZentropeShortcutAction::window)->shortcut(), ZentropeShortcut(0, ZentropeShortcut::command));
    QTest::mouseClick(fixture.button(ZentropeShortcutAction::area), Qt::LeftButton);
    ASSERT_TRUE(fixture.button(ZentropeShortcutAction::area)->isRecording());
    // click() sends no mouse press, so the window's event filter doesn't end the recording here;
    // the button's own handler has to. The log must then read true, false.
    fixture.controls().restoreDefaultsButton->click();
    EXPECT_EQ(fixture.recordingChanges, (std::vector<bool>{true, false}));
    // Restoring removes the stored key rather than writing the defaults into it.
    EXPECT_FALSE(fixture.defaults->value(ZentropePreferencesStore::shortcutsKey).isValid());
    QStringList names;
    // Walks the actions in their declared order, so the expected list also fixes which default
    // belongs to which action.
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) {
        names.append(fixture.button(action)->text());
    }
    EXPECT_EQ(names, (QStringList{"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3", "Ctrl+Alt+4", "Ctrl+Alt+5", "Ctrl+Alt+6",
                                  "Ctrl+Alt+0"}));
}

TEST(HotkeysPreferencesPane, AClickElsewhereOrClosingEndsARecording) {
    HotkeysFixture fixture;
    PreferencesWindowController& controller = fixture.connect();
    controller.show();
    ShortcutRecorderButton* area = fixture.button(ZentropeShortcutAction::area);
    ShortcutRecorderButton* window = fixture.button(ZentropeShortcutAction::window);
    QTest::mouseClick(area, Qt::LeftButton);
    // The press passes the window's event filter before it reaches the button: the area's
    // recording ends first, then the window's one starts. This gives the log false, true after the
    // first true.
    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_FALSE(area->isRecording());
    EXPECT_TRUE(window->isRecording());
    // Closing ends the recording still running, which adds the last false to the log.
    controller.window()->close();
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(fixture.recordingChanges, (std::vector<bool>{true, false, true, false}));
}

TEST(HotkeysPreferencesPane, AShiftOnlyCombinationSaysWhyAndKeepsRecording) {
    HotkeysFixture fixture;
    PreferencesWindowController& controller = fixture.connect();
    // Registers once, which is the single entry counted at the end of the test.
    controller.refreshShortcutStatus();
    ShortcutRecorderButton* recorder = fixture.button(ZentropeShortcutAction::area);
    QTest::mouseClick(recorder, Qt::LeftButton);
    // Shift is the only modifier. 38 is passed as the native scan code, with the native virtual
    // key and native modifiers left at zero.
    QKeyEvent shiftA(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 38, 0, 0);
    QApplication::sendEvent(recorder, &shiftA);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(fixture.status().contains(QStringLiteral("Ctrl, Alt or Super")));
    EXPECT_EQ(fixture.registrations.size(), 1u) << "nothing stored or registered";
}

} // namespace
} // namespace zentrope

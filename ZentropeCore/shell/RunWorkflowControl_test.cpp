/*
 * Covers the path from a key press to a chosen workflow: which shortcut a key means, how the
 * picker's selection moves, and what the list and RunWorkflowControl report. The key and step
 * rules are checked as plain functions over tables of cases. The widget tests send real key and
 * mouse events and observe the callbacks.
 */
#include "RunWorkflowControl.h"

#include "WorkflowPickerList.h"
#include "WorkflowPickerRow.h"
#include "WorkflowShortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Created once and shared by the tests, which compare against these values rather than against
// fixed text.
const QUuid first = QUuid::createUuid();
const QUuid second = QUuid::createUuid();
const QUuid third = QUuid::createUuid();

// The trailing ID is the marked default, so the list is expected to open on index 1.
CaptureWorkflowChoices threeWithSecondMarked() {
    return {{{first, QStringLiteral("One")}, {second, QStringLiteral("Two")}, {third, QStringLiteral("Three")}}, second};
}

TEST(WorkflowShortcut, returnRunsTheDefaultAndCtrlReturnChoosesWhateverElseIsHeld) {
    using enum WorkflowShortcut;
    struct Case { int key; Qt::KeyboardModifiers modifiers; bool repeat; bool taken; std::optional<WorkflowShortcut> expected; };
    // Auto-repeat or a taken keyboard cancels a Return that would otherwise run the default. The
    // keypad modifier is ignored, so Enter acts like Return, but Shift or Alt rules the shortcut
    // out, even together with Ctrl.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, false, false, runDefault},
        {Qt::Key_Enter, Qt::KeypadModifier, false, false, runDefault},
        {Qt::Key_Return, Qt::ControlModifier, false, false, choose},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false, false, choose},
        {Qt::Key_Return, Qt::ShiftModifier, false, false, std::nullopt},
        {Qt::Key_Return, Qt::AltModifier, false, false, std::nullopt},
        {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, false, false, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, true, false, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, false, true, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkflowShortcuts::shortcut(c.key, c.modifiers, c.repeat, c.taken), c.expected)
            << c.key << " " << c.modifiers.toInt() << " " << c.repeat << c.taken;
}

// The text field and the picker list count as taking the keyboard. A plain widget, or no focus
// widget at all, leaves Return free for the shortcut.
TEST(WorkflowShortcut, aTextFieldOrThePickerListKeepsReturnForItself) {
    QLineEdit field;
    WorkflowPickerList list;
    QWidget plain;
    EXPECT_TRUE(WorkflowShortcuts::keyboardIsTaken(&field));
    EXPECT_TRUE(WorkflowShortcuts::keyboardIsTaken(&list));
    EXPECT_FALSE(WorkflowShortcuts::keyboardIsTaken(&plain));
    EXPECT_FALSE(WorkflowShortcuts::keyboardIsTaken(nullptr));
}

TEST(WorkflowPickerKey, keysAndStepsStopAtTheEnds) {
    using enum WorkflowPickerKey;
    // Caps Lock gives the text "J" without a Shift modifier, so it still moves down; a real
    // Shift+J does not.
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_J, QStringLiteral("J"), Qt::NoModifier), next); // Caps Lock
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_K, QStringLiteral("k"), Qt::NoModifier), previous);
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_J, QStringLiteral("J"), Qt::ShiftModifier), std::nullopt);
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_Down, {}, Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_Enter, {}, Qt::KeypadModifier), choose);
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_Escape, {}, Qt::NoModifier), cancel);
    EXPECT_EQ(WorkflowPickerKeys::key(Qt::Key_X, QStringLiteral("x"), Qt::NoModifier), std::nullopt);

    struct Case { int from; WorkflowPickerKey key; int count; int expected; };
    // A step is held within 0 and count - 1: next from 2 of 3 stays at 2, and a starting index of
    // 5 comes back as 2 even for choose. With no rows the result is 0.
    for (const Case& c : {Case{0, next, 3, 1}, Case{2, next, 3, 2}, Case{0, previous, 3, 0}, Case{2, previous, 3, 1},
                          Case{5, choose, 3, 2}, Case{-1, cancel, 3, 0}, Case{1, next, 0, 0}})
        EXPECT_EQ(WorkflowPickerKeys::step(c.from, c.key, c.count), c.expected) << c.from << " " << c.count;
}

// Delivers the event straight to the widget before returning, so the tests need neither focus nor
// an event loop.
void press(QWidget& widget, int key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(WorkflowPickerList, startsOnTheDefaultMovesWithoutWrappingAndChoosesTheSelection) {
    WorkflowPickerList list;
    list.setChoices(threeWithSecondMarked());
    ASSERT_EQ(list.rows().size(), 3u);
    // Three rows of 28 with 6 above and below make 96. The third row therefore starts at 6 + 2 ×
    // 28 = 62 and is 260 - 12 = 248 wide.
    EXPECT_EQ(list.preferredSize(), QSize(260, 96));
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_TRUE(list.rows()[1]->isHighlighted() && list.rows()[1]->isDefault());
    EXPECT_EQ(list.rows()[2]->geometry(), QRect(6, 62, 248, 28));

    std::optional<QUuid> chosen;
    list.onChoose = [&](const QUuid& id) { chosen = id; };
    press(list, Qt::Key_Down);
    // The second press has nowhere to go: the selection moves from 1 to 2 and stays there instead
    // of wrapping to 0.
    press(list, Qt::Key_Down);
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_TRUE(list.rows()[2]->isHighlighted() && !list.rows()[1]->isHighlighted());
    press(list, Qt::Key_Return);
    EXPECT_EQ(chosen, third);
}

// An empty list still takes keys. Return has no row to report and calls nothing, while Escape
// cancels as usual.
TEST(WorkflowPickerList, withoutWorkflowsShowsItsTextAndReturnChoosesNothing) {
    WorkflowPickerList list;
    list.setChoices({});
    EXPECT_EQ(list.preferredSize(), QSize(260, 52));
    EXPECT_TRUE(list.showsEmptyText());
    bool chose = false;
    bool cancelled = false;
    list.onChoose = [&](const QUuid&) { chose = true; };
    list.onCancel = [&] { cancelled = true; };
    press(list, Qt::Key_Return);
    press(list, Qt::Key_Escape);
    EXPECT_FALSE(chose);
    EXPECT_TRUE(cancelled);
}

TEST(RunWorkflowControl, runsTheMarkedDefaultElseOffersThePickerElseSaysThereAreNone) {
    QWidget window;
    RunWorkflowControl control;
    // With a parent the button belongs to the window. The control is declared later and so
    // destroyed first, and it leaves the button for the window to free.
    control.button()->setParent(&window);
    window.show();
    std::vector<QUuid> chosen;
    std::vector<QString> toasts;
    control.onChoose = [&](const QUuid& id) { chosen.push_back(id); };
    control.showToast = [&](const QString& text, double) { toasts.push_back(text); };

    control.choices = threeWithSecondMarked;
    control.runDefault();
    EXPECT_EQ(chosen, std::vector<QUuid>{second});
    EXPECT_FALSE(control.picker().isShown());

    // Items without a marked default: runDefault opens the picker on the first row instead of
    // choosing for the person.
    control.choices = [] { return CaptureWorkflowChoices{{{first, QStringLiteral("One")}, {second, QStringLiteral("Two")}}, {}}; };
    control.runDefault();
    EXPECT_TRUE(control.picker().isShown());
    EXPECT_EQ(control.picker().list()->selectedIndex(), 0);
    control.picker().close();

    // An unset choices function counts as no workflows, so only the toast appears and the chosen
    // list keeps its single entry from the first step.
    control.choices = nullptr;
    control.runDefault();
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("No workflows. Create one in Preferences.")});
    EXPECT_EQ(chosen.size(), 1u);
}

// showPicker opens the list even though a default is marked. Clicking the first row reports that
// row, not the default, and closes the picker.
TEST(RunWorkflowControl, aClickedRowClosesThePickerAndReportsItsWorkflow) {
    QWidget window;
    RunWorkflowControl control;
    control.button()->setParent(&window);
    window.show();
    std::optional<QUuid> chosen;
    control.onChoose = [&](const QUuid& id) { chosen = id; };
    control.choices = threeWithSecondMarked;
    control.showPicker();
    ASSERT_TRUE(control.picker().isShown());
    QTest::mouseClick(control.picker().list()->rows()[0], Qt::LeftButton);
    EXPECT_EQ(chosen, first);
    EXPECT_FALSE(control.picker().isShown());
}

} // namespace
} // namespace zentrope

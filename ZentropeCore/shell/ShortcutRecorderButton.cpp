/*
 * Records one shortcut per left click. startRecording sets the flag and grabs the keyboard; from
 * then on keyPressEvent judges each press until finishRecording takes a result or Escape, or
 * stopWithoutReport ends it on lost focus or a call from outside. Both endings clear isRecording_
 * first and release the keyboard, so a second ending in the same recording does nothing.
 */
#include "ShortcutRecorderButton.h"

#include "MacKeys.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace zentrope {

namespace {

// F1 to F20 as macOS key codes.
constexpr std::uint32_t functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                          103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

} // namespace

// Shift with the key for 1 is refused, while Shift+F5 passes because key code 96 is in the list,
// and so would F5 with no modifier at all.
bool ShortcutRecorderButton::isAcceptable(const ZentropeShortcut& shortcut) {
    constexpr std::uint64_t needed = ZentropeShortcut::command | ZentropeShortcut::option | ZentropeShortcut::control;
    return (shortcut.modifiers & needed) != 0 || std::ranges::find(functionKeys, shortcut.keyCode) != std::end(functionKeys);
}

ShortcutRecorderButton::ShortcutRecorderButton(const ZentropeShortcut& shortcut, const QString& label, QWidget* parent)
    : QPushButton(parent), shortcut_(shortcut) {
    setText(shortcut_.displayName());
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13);
    font.setWeight(QFont::Normal);
    setFont(font);
    setMinimumWidth(minimumWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
}

// Calls no callback, so an owner can put an earlier shortcut back from inside onShortcutChanged
// without starting a loop.
void ShortcutRecorderButton::setShortcut(const ZentropeShortcut& shortcut) {
    shortcut_ = shortcut;
    setText(shortcut_.displayName());
}

void ShortcutRecorderButton::cancelRecording() {
    stopWithoutReport();
}

// The ending for lost focus and cancelRecording: shortcut_ was not touched, so the button shows
// its old name again, and onShortcutChanged is not called.
void ShortcutRecorderButton::stopWithoutReport() {
    if (!isRecording_) return;
    isRecording_ = false;
    releaseKeyboard();
    setText(shortcut_.displayName());
    if (onRecordingChanged) onRecordingChanged(false);
}

void ShortcutRecorderButton::startRecording() {
    isRecording_ = true;
    // The owner is told before the keyboard is grabbed.
    if (onRecordingChanged) onRecordingChanged(true);
    setText(L(QStringLiteral("Type shortcut…")));
    setFocus(Qt::MouseFocusReason);
    grabKeyboard();
}

// None stands for Escape and keeps the old shortcut; onShortcutChanged is called in that case too,
// with none.
void ShortcutRecorderButton::finishRecording(std::optional<ZentropeShortcut> shortcut) {
    if (!isRecording_) return;
    // Cleared before clearFocus() below, which leads to focusOutEvent and stopWithoutReport; with
    // the flag still set, that would report the end of the recording a first time, ahead of
    // onShortcutChanged.
    isRecording_ = false;
    releaseKeyboard();
    if (shortcut) shortcut_ = *shortcut;
    setText(shortcut_.displayName());
    // The callbacks may delete the button's window; keep nothing of `this` after them.
    const auto shortcutChanged = onShortcutChanged;
    // Copied before the first callback runs, since that one may destroy the button and its members
    // with it.
    const auto recordingChanged = onRecordingChanged;
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    if (focused == this) clearFocus();
    if (shortcutChanged) shortcutChanged(shortcut);
    if (recordingChanged) recordingChanged(false);
}

bool ShortcutRecorderButton::event(QEvent* event) {
    // A combination that is some action's shortcut arrives first as an override request;
    // claiming it sends the press to keyPressEvent instead of the action.
    if (isRecording_ && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

// A click into another field ends the recording this way, so the keyboard is not held after the
// focus has gone.
void ShortcutRecorderButton::focusOutEvent(QFocusEvent* event) {
    stopWithoutReport();
    QPushButton::focusOutEvent(event);
}

// Recording starts on the press, not the release. The base class does not see a left press, so the
// button emits no clicked signal for it.
void ShortcutRecorderButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
    // The keyboard is grabbed but the mouse is not, so a second click can arrive here; it is
    // swallowed and the recording goes on.
    if (isRecording_) return;
    startRecording();
}

void ShortcutRecorderButton::keyPressEvent(QKeyEvent* event) {
    if (!isRecording_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const auto press = platform::MacKeys::keyPress(*event);
    // Escape is recognised by Qt's key or by its key code, so it cancels even when the press has
    // no macOS equivalent, and with modifiers held as well.
    if (event->key() == Qt::Key_Escape || (press && press->keyCode == escapeKeyCode)) {
        finishRecording(std::nullopt);
        return;
    }
    if (press) {
        if (const auto shortcut = ZentropeShortcut::from(press->keyCode, press->modifierFlags)) {
            if (isAcceptable(*shortcut)) {
                // Return at once after finishRecording: its callbacks may have deleted the button.
                finishRecording(*shortcut);
                return;
            }
            if (onRefused)
                onRefused(L(QStringLiteral("A shortcut needs Ctrl, Alt or Super; Shift alone would take capital letters "
                                           "from every application.")));
        }
    }
    // Reached when the press gives no shortcut or a refused one. The recording stays open for
    // another try.
    QApplication::beep();
}

} // namespace zentrope

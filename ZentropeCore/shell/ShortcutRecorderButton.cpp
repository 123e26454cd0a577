#include "ShortcutRecorderButton.h"

#include "MacKeys.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>

namespace zentrope {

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

void ShortcutRecorderButton::setShortcut(const ZentropeShortcut& shortcut) {
    shortcut_ = shortcut;
    setText(shortcut_.displayName());
}

void ShortcutRecorderButton::cancelRecording() {
    stopWithoutReport();
}

void ShortcutRecorderButton::stopWithoutReport() {
    if (!isRecording_) return;
    isRecording_ = false;
    setText(shortcut_.displayName());
    if (onRecordingChanged) onRecordingChanged(false);
}

void ShortcutRecorderButton::startRecording() {
    isRecording_ = true;
    if (onRecordingChanged) onRecordingChanged(true);
    setText(L(QStringLiteral("Type shortcut…")));
    setFocus(Qt::MouseFocusReason);
}

void ShortcutRecorderButton::finishRecording(std::optional<ZentropeShortcut> shortcut) {
    if (!isRecording_) return;
    isRecording_ = false;
    if (shortcut) shortcut_ = *shortcut;
    setText(shortcut_.displayName());
    // The callbacks may delete the button's window; keep nothing of `this` after them.
    const auto shortcutChanged = onShortcutChanged;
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

void ShortcutRecorderButton::focusOutEvent(QFocusEvent* event) {
    stopWithoutReport();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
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
    if (event->key() == Qt::Key_Escape || (press && press->keyCode == escapeKeyCode)) {
        finishRecording(std::nullopt);
        return;
    }
    if (press) {
        if (const auto shortcut = ZentropeShortcut::from(press->keyCode, press->modifierFlags)) {
            finishRecording(*shortcut);
            return;
        }
    }
    QApplication::beep();
}

} // namespace zentrope

/*
 * Turns a key press in a window into a run of the default workflow or the opening of the picker.
 * perform takes the event, reads the focused widget, lets shortcut decide from plain values and
 * calls the matching callback; nothing is kept between presses.
 */
#include "WorkflowShortcut.h"

#include "WorkflowPickerList.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zentrope::WorkflowShortcuts {

std::optional<WorkflowShortcut> shortcut(int key, Qt::KeyboardModifiers modifiers, bool isRepeat, bool keyboardIsTaken) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return std::nullopt;
    if (isRepeat || keyboardIsTaken) return std::nullopt;
    // Keypad Enter carries KeypadModifier, which the mask drops, so it counts as plain Return.
    // Ctrl+Shift+Return keeps two bits, equals neither case below and gives none.
    const Qt::KeyboardModifiers counted =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (counted == Qt::NoModifier) return WorkflowShortcut::runDefault;
    if (counted == Qt::ControlModifier) return WorkflowShortcut::choose;
    return std::nullopt;
}

bool keyboardIsTaken(const QWidget* focus) {
    if (!focus) return false;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
        qobject_cast<const QComboBox*>(focus))
        return true;
    // dynamic_cast, unlike qobject_cast, does not need Q_OBJECT in the list class.
    return dynamic_cast<const WorkflowPickerList*>(focus) != nullptr;
}

bool perform(const QKeyEvent& event, const std::function<void()>& runDefault, const std::function<void()>& choose) {
    if (event.type() != QEvent::KeyPress) return false;
    const std::optional<WorkflowShortcut> found = shortcut(event.key(), event.modifiers(), event.isAutoRepeat(),
                                                           keyboardIsTaken(QApplication::focusWidget()));
    if (!found) return false;
    const std::function<void()>& callback = *found == WorkflowShortcut::runDefault ? runDefault : choose;
    // Calling an empty std::function would throw; false leaves the key to the window's own
    // handling.
    if (!callback) return false;
    callback();
    return true;
}

} // namespace zentrope::WorkflowShortcuts

#pragma once

#include <Qt>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace zentrope {

// The window keys of the run control: Return (or keypad Enter) runs the default workflow,
// Ctrl+Return opens the picker. Windows apply the rule to every key press before their own
// handling.
enum class WorkflowShortcut { runDefault, choose };

namespace WorkflowShortcuts {

// The shortcut of a key press, or none. Only Shift, Ctrl, Alt and Super count as modifiers
// (the keypad flag does not); a repeat, or a keyboard someone else has taken, gives none.
std::optional<WorkflowShortcut> shortcut(int key, Qt::KeyboardModifiers modifiers, bool isRepeat, bool keyboardIsTaken);

// Whether the focused widget takes Return itself: a text editor or the workflow picker's list.
bool keyboardIsTaken(const QWidget* focus);

// Applies the rule to a key press in a window; true when a callback ran (the press is used up).
bool perform(const QKeyEvent& event, const std::function<void()>& runDefault, const std::function<void()>& choose);

} // namespace WorkflowShortcuts

} // namespace zentrope

#pragma once

// The standard Cut, Copy, Paste and Duplicate menu commands as the editor routes them.

#include <QString>

#include <optional>

namespace zentrope {

enum class EditorClipboardCommand { cut, copy, paste, duplicate };

// "cut:", "copy:", "paste:", "duplicate:" name the commands; no action or any other gives none.
std::optional<EditorClipboardCommand> editorClipboardCommand(const std::optional<QString>& action);

} // namespace zentrope

/*
 * Maps a menu action name to a clipboard command by exact, case-sensitive comparison, colon
 * included, so "copy" without its colon gives no command.
 */
#include "EditorClipboardCommand.h"

namespace zentrope {

std::optional<EditorClipboardCommand> editorClipboardCommand(const std::optional<QString>& action) {
    if (!action) return std::nullopt;
    if (*action == QLatin1String("cut:")) return EditorClipboardCommand::cut;
    if (*action == QLatin1String("copy:")) return EditorClipboardCommand::copy;
    if (*action == QLatin1String("paste:")) return EditorClipboardCommand::paste;
    if (*action == QLatin1String("duplicate:")) return EditorClipboardCommand::duplicate;
    return std::nullopt;
}

} // namespace zentrope

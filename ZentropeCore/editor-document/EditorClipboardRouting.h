#pragma once

#include "EditorClipboardCommand.h"

namespace zentrope::EditorClipboardRouting {

// Whether the canvas performs a clipboard command itself (otherwise a text field or the window
// does). While text is being edited the canvas handles nothing; paste needs a held annotation,
// the other commands a selection.
constexpr bool canvasHandles(EditorClipboardCommand command, bool hasSelection, bool clipboardHasAnnotation,
                             bool isEditingText) {
    if (isEditingText) return false;
    return command == EditorClipboardCommand::paste ? clipboardHasAnnotation : hasSelection;
}

} // namespace zentrope::EditorClipboardRouting

#pragma once

namespace zentrope {

// What Copy acts on in the editor.
enum class EditorCopyTarget { fieldEditor, annotation, image };

namespace EditorCopyTargets {
// The text being edited first, then a selected annotation, else the whole edited image.
constexpr EditorCopyTarget resolve(bool isEditingText, bool hasSelection) {
    if (isEditingText) return EditorCopyTarget::fieldEditor;
    return hasSelection ? EditorCopyTarget::annotation : EditorCopyTarget::image;
}
} // namespace EditorCopyTargets

} // namespace zentrope

/*
 * Builds the shared clipboard on first use, then keeps returning it.
 */
#include "EditorAnnotationClipboard.h"

namespace zentrope {

EditorAnnotationClipboard& EditorAnnotationClipboard::shared() {
    static EditorAnnotationClipboard clipboard;
    return clipboard;
}

} // namespace zentrope

#pragma once

// The editor's own clipboard of at most one annotation. Copy, cut, paste and duplicate of marks
// never touch the system clipboard: an annotation has no outside form, and it stays in this
// process until it ends. One shared object serves every editor window, so a mark copied in one
// session can be pasted into a later one.

#include "EditorAnnotation.h"

#include <optional>

namespace zentrope {

class EditorAnnotationClipboard {
public:
    // A duplicate lands this many pixels right of and below its source: offset (12, −12).
    static constexpr double cascadeStep = 12;

    EditorAnnotationClipboard() = default;
    EditorAnnotationClipboard(const EditorAnnotationClipboard&) = delete;
    EditorAnnotationClipboard& operator=(const EditorAnnotationClipboard&) = delete;

    // The single instance used by the canvas unless it is given another; main thread only.
    static EditorAnnotationClipboard& shared();

    const std::optional<EditorAnnotation>& annotation() const { return annotation_; }
    bool isEmpty() const { return !annotation_.has_value(); }
    // Holds the annotation, replacing whatever was held. There is no way to empty the clipboard.
    void store(const EditorAnnotation& annotation) { annotation_ = annotation; }

private:
    std::optional<EditorAnnotation> annotation_;
};

} // namespace zentrope

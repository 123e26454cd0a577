#pragma once

// What the canvas keeps between repaints: the document rendered with one annotation left out,
// keyed by the image's identity, the session's revision and the left-out index, and the
// rendering of a live draft. A draft that keeps the canvas's size is rendered only over the area
// it can change (its drawn bounds grown by the reach of its effects) and laid over the kept
// rendering; a draft that grows or shrinks the canvas, or a spotlight (which dims everything),
// falls back to the session's full preview.

#include "EditSession.h"
#include "EditorAnnotation.h"
#include "Geometry.h"
#include "ImageRef.h"

#include <cstdint>
#include <optional>

namespace zentrope {

class EditorCanvasRenderCache {
public:
    using Index = EditSession::Index;

    struct DraftRendering {
        // Drawn over the image rectangle (a kept rendering) or over `bounds` (a full preview).
        ImageRef base;
        Rect baseBounds;
        // Laid over the base, clipped to `patchClip`, when the draft was rendered in part.
        ImageRef patch;
        Rect patchBounds;
        Rect patchClip;
    };

    // The session rendered without the annotation at the index.
    ImageRef rendered(const EditSession& session, std::optional<Index> excluding);
    // The session with the draft in place of the annotation at the index (added when none);
    // none when neither a patch nor a preview can be made.
    std::optional<DraftRendering> draft(const EditSession& session, std::optional<Index> replacing,
                                        const EditorAnnotation& draft);

    // The image pixels an annotation can change, with room for smoothing at the patch's edge.
    static Rect reach(const EditorAnnotation& annotation);
    // Whether the draft can be rendered in part over the kept rendering.
    static bool rendersInPart(const EditSession& session, std::optional<Index> replacing,
                              const EditorAnnotation& draft);

private:
    const QImage* image_ = nullptr;
    std::int64_t revision_ = -1;
    std::optional<Index> excluding_;
    ImageRef rendered_;
};

} // namespace zentrope

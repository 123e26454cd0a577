#include "EditorCanvasRenderCache.h"

#include <cmath>

namespace zentrope {

namespace {

bool inside(const Rect& inner, const Rect& outer) {
    const Rect r = inner.standardized();
    return std::isfinite(r.minX()) && std::isfinite(r.maxX()) && std::isfinite(r.minY()) && std::isfinite(r.maxY()) &&
           outer.contains(r);
}

} // namespace

ImageRef EditorCanvasRenderCache::rendered(const EditSession& session, std::optional<Index> excluding) {
    if (!rendered_ || image_ != session.image().get() || revision_ != session.revision() || excluding_ != excluding) {
        rendered_ = session.renderedImage(excluding);
        image_ = session.image().get();
        revision_ = session.revision();
        excluding_ = excluding;
    }
    return rendered_;
}

Rect EditorCanvasRenderCache::reach(const EditorAnnotation& annotation) {
    double grow = 4;
    if (const auto* blur = annotation.as<EditorAnnotation::Blur>()) grow += std::abs(blur->radius) * 3;
    if (annotation.is<EditorAnnotation::Erase>() || annotation.is<EditorAnnotation::Redact>()) grow += 4;
    // Drop shadows of bubbles and step discs reach past the drawn bounds.
    if (annotation.is<EditorAnnotation::Text>() || annotation.is<EditorAnnotation::Step>()) grow += 16;
    return annotation.bounds().standardized().insetBy(-grow, -grow).integral();
}

bool EditorCanvasRenderCache::rendersInPart(const EditSession& session, std::optional<Index> replacing,
                                            const EditorAnnotation& draft) {
    if (draft.isSpotlight()) return false;
    const Size size = session.size();
    if (!inside(draft.contentBounds(), Rect(0, 0, size.width, size.height))) return false;
    if (!replacing) return true;
    const auto& annotations = session.annotations();
    if (*replacing < 0 || *replacing >= Index(annotations.size())) return false;
    const EditorAnnotation& replaced = annotations[size_t(*replacing)];
    // Leaving out a mark that grew the canvas would shrink it.
    return !replaced.isSpotlight() && inside(replaced.contentBounds(), session.captureBounds());
}

std::optional<EditorCanvasRenderCache::DraftRendering>
EditorCanvasRenderCache::draft(const EditSession& session, std::optional<Index> replacing,
                               const EditorAnnotation& draft) {
    if (rendersInPart(session, replacing, draft)) {
        const ImageRef base = rendered(session, replacing);
        const Size size = session.size();
        const Rect canvas(0, 0, size.width, size.height);
        const Rect clip = reach(draft).intersected(canvas);
        if (!base) return std::nullopt;
        DraftRendering result{base, canvas, nullptr, {}, {}};
        if (clip.isNull() || clip.isEmpty()) return result;
        // Two pixels more than shown, so smooth scaling at the clip's edge reads true neighbours.
        const Rect patchBounds = clip.insetBy(-2, -2).intersected(canvas).integral();
        std::vector<EditorAnnotation> annotations = session.annotations();
        if (replacing) annotations[size_t(*replacing)] = draft;
        else annotations.push_back(draft);
        result.patch = session.renderer().renderedImage(annotations, patchBounds);
        if (!result.patch) return std::nullopt;
        result.patchBounds = patchBounds;
        result.patchClip = clip;
        return result;
    }
    const auto preview = session.previewImage(replacing, draft);
    if (!preview || !preview->image) return std::nullopt;
    return DraftRendering{preview->image, preview->bounds, nullptr, {}, {}};
}

} // namespace zentrope

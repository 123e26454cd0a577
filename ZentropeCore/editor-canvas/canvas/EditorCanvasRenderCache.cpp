#include "EditorCanvasRenderCache.h"

#include "RasterEffects.h"

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

bool inside(const Rect& inner, const Rect& outer) {
    const Rect r = inner.standardized();
    return std::isfinite(r.minX()) && std::isfinite(r.maxX()) && std::isfinite(r.minY()) && std::isfinite(r.maxY()) &&
           outer.contains(r);
}

// The annotations over the patch, rendered from a cut-out of the image around it: the renderer
// copies its whole image before blurs and erasures, which on a large capture costs more than
// the patch. The cut-out reaches past the patch by more than any blur or erase reads, and takes
// in every magnifier's source, so the patch's pixels are those of a full rendering.
ImageRef renderPatch(const EditSession& session, const std::vector<EditorAnnotation>& annotations,
                     const Rect& patchBounds) {
    EditorImageRenderer renderer = session.renderer();
    if (!renderer.image) return nullptr;
    const Size size = session.size();
    double margin = 64;
    Rect cut = patchBounds;
    for (const EditorAnnotation& annotation : annotations) {
        if (const auto* blur = annotation.as<EditorAnnotation::Blur>()) margin = std::max(margin, 64 + 3 * std::abs(blur->radius));
        if (const auto* magnify = annotation.as<EditorAnnotation::Magnify>())
            cut = cut.united(EditorAnnotation::magnifyGeometry(magnify->anchor, magnify->center, magnify->sourceDiameter,
                                                               magnify->zoom).sourceRect);
    }
    cut = cut.insetBy(-margin, -margin).intersected(Rect(0, 0, size.width, size.height)).integral();
    if (cut.isNull() || cut.isEmpty()) return nullptr;
    renderer.image = makeImageRef(renderer.image->copy(RasterEffects::pixelRect(cut, renderer.image->height())));
    std::vector<EditorAnnotation> moved;
    moved.reserve(annotations.size());
    for (const EditorAnnotation& annotation : annotations) moved.push_back(annotation.translated({-cut.minX(), -cut.minY()}));
    return renderer.renderedImage(moved, patchBounds.offsetBy(-cut.minX(), -cut.minY()));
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
        // Marks that paint nowhere near the patch leave its pixels alone; only a spotlight
        // changes what lies outside it.
        std::vector<EditorAnnotation> annotations;
        const auto& all = session.annotations();
        for (size_t i = 0; i < all.size(); ++i) {
            const EditorAnnotation& annotation = replacing && Index(i) == *replacing ? draft : all[i];
            if (annotation.isSpotlight() || reach(annotation).intersects(patchBounds)) annotations.push_back(annotation);
        }
        if (!replacing) annotations.push_back(draft);
        result.patch = renderPatch(session, annotations, patchBounds);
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

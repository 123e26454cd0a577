/*
 * Turns accepted suggestions into a list of rectangles and has them redacted in one call; pngData
 * wraps that with a size check before and PNG encoding after.
 */
#include "PrivateHandoffRenderer.h"

#include "ImageSizeLimits.h"
#include "PngEncoding.h"
#include "RedactionRenderer.h"

namespace zentrope::PrivateHandoffRenderer {

ImageRef render(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                const Decisions& decisions, RedactionStyle style) {
    std::vector<Rect> rects;
    for (const PrivateHandoffSuggestion& suggestion : suggestions) {
        // A suggestion without a decision is left out just like a rejected one, so it adds no
        // rectangle to the output.
        const auto decision = decisions.find(suggestion.id);
        if (decision != decisions.end() && decision->second == PrivateHandoffDecision::accepted)
            rects.push_back(suggestion.bounds);
    }
    return RedactionRenderer::render(image, rects, style);
}

std::optional<QByteArray> pngData(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                                  const Decisions& decisions, RedactionStyle style) {
    if (!image || !ImageSizeLimits::isRenderable(image->size())) return std::nullopt;
    const ImageRef rendered = render(image, suggestions, decisions, style);
    if (!rendered) return std::nullopt;
    return encodePNG(*rendered);
}

} // namespace zentrope::PrivateHandoffRenderer

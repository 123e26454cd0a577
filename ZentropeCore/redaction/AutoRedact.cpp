/*
 * Answers whether a new capture is scanned, and paints over what a scan found. Suggestions are
 * reduced to their bounds and go through the rectangle version, so both forms draw and fail alike.
 */
#include "AutoRedact.h"

#include "RedactionRenderer.h"
#include "ZentropePreferencesStore.h"

namespace zentrope::AutoRedact {

AutoRedactDecision decision(const ZentropePreferencesStore& preferences) {
    // An empty scan means off; otherwise it holds the detection settings from the preferences.
    if (!preferences.autoRedactEnabled()) return {};
    return {preferences.privateHandoffDetection()};
}

std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const std::vector<Rect>& rects,
                                             RedactionStyle style) {
    const ImageRef drawn = RedactionRenderer::render(capture.image(), rects, style);
    // Callers must handle none: the unredacted capture is not given back in its place.
    if (!drawn) return std::nullopt;
    // ActiveCapture encodes the drawn pixels afresh; the input's PNG, with whatever chunks it
    // carried, is never reused.
    return ActiveCapture(drawn, std::max(1.0, capture.scale()));
}

std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture,
                                             const std::vector<PrivateHandoffSuggestion>& suggestions,
                                             RedactionStyle style) {
    std::vector<Rect> rects;
    for (const PrivateHandoffSuggestion& suggestion : suggestions) rects.push_back(suggestion.bounds);
    return redactedCapture(capture, rects, style);
}

} // namespace zentrope::AutoRedact

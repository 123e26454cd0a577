#pragma once

#include "ActiveCapture.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffSuggestion.h"
#include "RedactionStyle.h"

#include <optional>
#include <vector>

namespace zentrope {

class ZentropePreferencesStore;

// Whether a new capture is scanned before it is delivered, and for what.
struct AutoRedactDecision {
    // None: Auto Redact is off.
    std::optional<PrivateHandoffDetection> scan;
    friend bool operator==(const AutoRedactDecision&, const AutoRedactDecision&) = default;
};

namespace AutoRedact {

AutoRedactDecision decision(const ZentropePreferencesStore& preferences);

// A capture with every finding redacted, at a scale of at least 1, its PNG encoded afresh from
// the redacted pixels; none when drawing fails.
std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const std::vector<Rect>& rects,
                                             RedactionStyle style = RedactionStyle::opaque);
std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture,
                                             const std::vector<PrivateHandoffSuggestion>& suggestions,
                                             RedactionStyle style = RedactionStyle::opaque);

} // namespace AutoRedact

} // namespace zentrope

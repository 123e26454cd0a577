#pragma once

#include "Geometry.h"
#include "PrivateHandoffSuggestion.h"

#include <QString>

#include <optional>

namespace zentrope {

// One raw finding of a scan before geometry: the found text (empty for QR codes and faces,
// digits only for a full card) and its normalised box.
struct PrivateHandoffCandidate {
    PrivateHandoffSuggestion::Kind kind;
    QString value;
    Rect normalizedBounds;
    std::optional<QString> label;
    friend bool operator==(const PrivateHandoffCandidate&, const PrivateHandoffCandidate&) = default;
};

struct PrivateHandoffQRRegion {
    Rect bounds;
    float confidence = 1;
    bool hasPayload = true;
    friend bool operator==(const PrivateHandoffQRRegion&, const PrivateHandoffQRRegion&) = default;
};

struct PrivateHandoffFaceRegion {
    static constexpr float minimumConfidence = 0.5f;
    Rect bounds;
    float confidence = 1;
    friend bool operator==(const PrivateHandoffFaceRegion&, const PrivateHandoffFaceRegion&) = default;
};

} // namespace zentrope

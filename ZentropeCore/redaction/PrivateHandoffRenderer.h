#pragma once

#include "ImageRef.h"
#include "PrivateHandoffSuggestion.h"
#include "RedactionStyle.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>

namespace zentrope::PrivateHandoffRenderer {

using Decisions = std::map<int, PrivateHandoffDecision>;

// The image with every accepted suggestion redacted; null when RedactionRenderer fails.
ImageRef render(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                const Decisions& decisions, RedactionStyle style = RedactionStyle::opaque);
// A fresh PNG of the rendered pixels (no chunk of the original); none for an image beyond the
// size limits, a failed render or a failed encoding.
std::optional<QByteArray> pngData(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                                  const Decisions& decisions, RedactionStyle style = RedactionStyle::opaque);

} // namespace zentrope::PrivateHandoffRenderer

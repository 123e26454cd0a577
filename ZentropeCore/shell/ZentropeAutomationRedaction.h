#pragma once

#include "ActiveCapture.h"
#include "Geometry.h"
#include "PrivateHandoffDetection.h"
#include "RedactionStyle.h"

#include <QString>

#include <expected>
#include <optional>
#include <vector>

namespace zentrope {

// The sensitive-data scan and the Auto Redact drawing that "Redact Image" runs; the redaction
// subsystem plugs its scanner in. Without it, "Redact Image" fails as not scanned and never
// returns an unscreened image.
class ZentropeAutomationRedaction {
public:
    // The padded rectangles of the findings, in image pixels (origin at the bottom left).
    using Findings = std::vector<Rect>;

    virtual ~ZentropeAutomationRedaction() = default;
    // A blocking scan, run off the main thread; the error is the failure's text.
    virtual std::expected<Findings, QString> scanSynchronously(const ImageRef& image, const QString& language,
                                                               const PrivateHandoffDetection& detection) const = 0;
    // A copy with every finding redacted in the style and its PNG made again; none when
    // drawing fails.
    virtual std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const Findings& findings,
                                                         RedactionStyle style) const = 0;
};

} // namespace zentrope

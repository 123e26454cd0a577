#pragma once

#include "ActiveCapture.h"
#include "Geometry.h"
#include "RedactionStyle.h"

#include <vector>

namespace zentrope {

// What the editor opens on after Auto Redact changed a capture: the unredacted capture with
// every finding as an editable redaction.
struct AutoRedactEditorSource {
    ActiveCapture capture;
    std::vector<Rect> redactions; // image pixels, in the scanner's order
    RedactionStyle redactionStyle = RedactionStyle::opaque;
};

} // namespace zentrope

#pragma once

#include "VideoError.h"

#include <QString>

#include <expected>

namespace zentrope::platform {

// Copies the part [start, end) seconds of an MP4 into a new MP4 without re-encoding. Packets
// are copied from the key frame at or before `start`, and an edit list makes players begin at
// `start` itself, so the copy shows exactly the kept frames. The destination is replaced.
std::expected<void, VideoError> trimPassthrough(const QString& source, double start, double end,
                                                const QString& destination);

} // namespace zentrope::platform

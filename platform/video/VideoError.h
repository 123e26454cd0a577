#pragma once

#include <QString>

namespace zentrope::platform {

// Why a video could not be written or read. The detail is the library's own English text (or
// empty); callers turn the kind into the text the person sees.
struct VideoError {
    enum class Kind {
        formatUnavailable, // no H.264 encoder or MP4 muxer, or it refused the settings
        writeFailed,       // encoding or writing the file failed
        unreadable,        // the source cannot be opened or has no video
        cancelled,         // the caller asked to stop
    };
    Kind kind;
    QString detail;
    friend bool operator==(const VideoError&, const VideoError&) = default;
};

} // namespace zentrope::platform

/*
 * Builds two ready-made writer failures and turns each kind into the localised sentence for the
 * person; a full disk reads in English "Zentrope could not write the video: The disk may be full."
 */
#include "ScreenRecordingError.h"

#include "ZentropeLocalisation.h"

namespace zentrope {

ScreenRecordingError ScreenRecordingError::diskFull() { return writerFailed(L("The disk may be full.")); }

ScreenRecordingError ScreenRecordingError::formatUnavailable() {
    return writerFailed(L("The video format is not available."));
}

QString ScreenRecordingError::localizedDescription() const {
    switch (kind_) {
    case Kind::writerFailed: return LF("Zentrope could not write the video: %1$@", text_);
    case Kind::noFrames:
        return L("Nothing was recorded. Keep recording for a moment, and check that the area shows content.");
    case Kind::alreadyStopped: return L("The recording had already stopped.");
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace zentrope

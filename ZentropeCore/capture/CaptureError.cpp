/*
 * Turns the kind of a capture error into the sentence the user reads, looked up through L when it
 * is asked for; an unavailable error returns its stored text unchanged.
 */
#include "CaptureError.h"

#include "ZentropeLocalisation.h"

namespace zentrope {

QString CaptureError::localizedDescription() const {
    switch (kind_) {
    case Kind::unavailable: return text_;
    case Kind::screenRecordingPermissionMissing:
        return L("Allow Zentrope under System Settings > Privacy & Security > Screen & System Audio Recording "
                 "(Screen Recording on older macOS), then relaunch Zentrope and try again.");
    case Kind::accessibilityPermissionMissing:
        return L("Allow Zentrope under System Settings > Privacy & Security > Accessibility, then try Scrolling "
                 "capture again.");
    case Kind::noDisplay: return L("Zentrope could not find a display to capture.");
    case Kind::noWindow: return L("Zentrope could not find a window to capture.");
    case Kind::noScrollableContent: return L("Zentrope could not find standard scrollable content in the frontmost app.");
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new Kind has no case.
    return text_;
}

} // namespace zentrope

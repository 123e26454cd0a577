#include "ZentropeAutomationError.h"

#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

QString ZentropeAutomationError::localizedDescription() const {
    switch (kind_) {
    case Kind::unreadableImage:
    case Kind::failed:
        return message_;
    case Kind::unavailable:
        return L("Zentrope is not ready to run Shortcuts actions. Open Zentrope and try again.");
    case Kind::busy:
        return L("Zentrope is already taking a capture. Try again when it finishes.");
    case Kind::cancelled:
        return L("The capture was cancelled.");
    case Kind::superseded:
        return L("A newer capture replaced this one before it reached Shortcuts.");
    case Kind::unscanned:
        return L("Auto Redact could not scan this capture, so it was not passed to Shortcuts.");
    case Kind::scanFailed:
        return L("Zentrope could not scan this image, so nothing was returned.");
    case Kind::encodingFailed:
        return L("Zentrope could not prepare the image for Shortcuts.");
    case Kind::notStaged:
        // A refused folder is said as such: it fails whatever room the disk has.
        if (TemporaryCaptureStore::folderIsRefused())
            return L("Zentrope could not save the image to its captures folder: it is a symbolic link or not a folder of "
                     "yours.");
        return L("Zentrope could not save the image to its captures folder. The disk may be full.");
    }
    return message_;
}

} // namespace zentrope

/*
 * Produces the sentence an automation caller reads for a failure. A staging failure is worded when
 * the error is created and kept as its message, so the failure record need not outlive the call;
 * the other fixed texts are looked up when the description is asked for.
 */
#include "ZentropeAutomationError.h"

#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"

#include <cerrno>

namespace zentrope {

namespace {

// Why the captures folder took no file, as the system said when the folder was made or the
// file written: the common reasons in the person's words, any other in the system's.
QString stagingFailure(const TemporaryCaptureStore::StagingFailure& failure) {
    // Comes before the error code, because a refused folder may carry code 0 and no reason, which
    // would otherwise end in the general sentence.
    if (failure.refusedFolder)
        return L("Zentrope could not save the image to its captures folder: it is a symbolic link or not a folder of "
                 "yours.");
    switch (failure.code) {
    case EROFS:
        return L("Zentrope could not save the image to its captures folder: the file system is read-only.");
    case EACCES:
    case EPERM:
        return L("Zentrope could not save the image to its captures folder: permission denied.");
    case ENOSPC:
    case EDQUOT:
        return L("Zentrope could not save the image to its captures folder: the disk is full.");
    default:
        break;
    }
    // Takes the codes not listed above. EFBIG with the reason "File too large" gives the general
    // sentence ending in ": File too large"; an empty reason gives it without a cause.
    if (!failure.reason.isEmpty()) return LF("Zentrope could not save the image to its captures folder: %1$@", failure.reason);
    return L("Zentrope could not save the image to its captures folder.");
}

} // namespace

ZentropeAutomationError ZentropeAutomationError::notStaged(const TemporaryCaptureStore::StagingFailure& failure) {
    return {Kind::notStaged, stagingFailure(failure)};
}

QString ZentropeAutomationError::localizedDescription() const {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind that has no text.
    switch (kind_) {
    case Kind::unreadableImage:
    case Kind::failed:
    case Kind::notStaged:
        // Shown exactly as carried, so whoever creates one of these three kinds must supply text
        // that is ready for the caller.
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
        if (!message_.isEmpty()) return LF("Auto Redact could not scan this capture, so it was not passed to Shortcuts: %1$@", message_);
        return L("Auto Redact could not scan this capture, so it was not passed to Shortcuts.");
    case Kind::scanFailed:
        // The message opens the text here, so it should be a full sentence with its own full stop;
        // in the unscanned case it follows a colon instead.
        if (!message_.isEmpty()) return LF("%1$@ Nothing was returned.", message_);
        return L("Zentrope could not scan this image, so nothing was returned.");
    case Kind::encodingFailed:
        return L("Zentrope could not prepare the image for Shortcuts.");
    case Kind::editorHoldsMarks:
        return L("The Editor holds marks that have not been copied or saved, so the image was not opened there. It "
                 "waits in the Tiny Preview.");
    }
    return message_;
}

} // namespace zentrope

#include "ZentropeAutomationError.h"

#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace zentrope {

namespace {

// Below this much free room the disk counts as full: a large capture's PNG is bigger.
constexpr qint64 fullDiskRoom = 64 * 1024 * 1024;

// Why the captures folder took no file, read from the folder or, when it could not even be
// made, from the nearest folder above it that exists.
QString stagingFailure() {
    QFileInfo existing(TemporaryCaptureStore::folder());
    while (!existing.exists() && !existing.isRoot()) existing = QFileInfo(existing.absolutePath());
    if (TemporaryCaptureStore::folderIsRefused() || !existing.isDir())
        return L("Zentrope could not save the image to its captures folder: it is a symbolic link or not a folder of "
                 "yours.");
    const QStorageInfo storage(existing.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return L("Zentrope could not save the image to its captures folder: the file system is read-only.");
    if (!existing.isWritable())
        return L("Zentrope could not save the image to its captures folder: permission denied.");
    if (storage.isValid() && storage.bytesAvailable() < fullDiskRoom)
        return L("Zentrope could not save the image to its captures folder: the disk is full.");
    return L("Zentrope could not save the image to its captures folder.");
}

} // namespace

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
        if (!message_.isEmpty()) return LF("Auto Redact could not scan this capture, so it was not passed to Shortcuts: %1$@", message_);
        return L("Auto Redact could not scan this capture, so it was not passed to Shortcuts.");
    case Kind::scanFailed:
        if (!message_.isEmpty()) return LF("%1$@ Nothing was returned.", message_);
        return L("Zentrope could not scan this image, so nothing was returned.");
    case Kind::encodingFailed:
        return L("Zentrope could not prepare the image for Shortcuts.");
    case Kind::notStaged:
        return stagingFailure();
    }
    return message_;
}

} // namespace zentrope

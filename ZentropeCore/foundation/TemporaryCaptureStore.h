#pragma once

#include "ActiveCapture.h"
#include "Clipboard.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace zentrope {

// The captures folder, $XDG_CACHE_HOME/<bundle id>/captures: the one place for files that
// exist only for a while. It holds the staged current capture ("active.png" and its
// "active-scale"), drag files ("drag-<UUID>.png") and staged exports
// ("Zentrope-<yyyyMMdd-HHmmss>-<tag>.<pdf|mp4|gif>"). No user of a file deletes it: the store
// removes files 24 hours after their last modification, on a timer, at launch and at quit.
//
// Captures can show secrets, so the folder is private to the user (0700) and every file in
// it is 0600, written atomically with every write checked. A captures folder that is a
// symbolic link, or not this user's, is refused: nothing is staged there. Failures are never
// shown: writers return none (and log why). Main thread only.
namespace TemporaryCaptureStore {

inline const QString activeCaptureFileName = QStringLiteral("active.png");
inline const QString activeScaleFileName = QStringLiteral("active-scale");
inline constexpr int expirySeconds = 86'400;

// The folder every operation uses. Setting none goes back to the default folder.
QString folder();
void setFolder(std::optional<QString> folder);

// Why nothing was staged, as the system told it when making the folder or writing a file, so
// that the person hears whether the disk is full, read-only or closed to them.
struct StagingFailure {
    // The folder is a symbolic link or not a private folder of this user.
    bool refusedFolder = false;
    // The system's error number; 0 when there was no PNG data to write.
    int code = 0;
    // The system's description of the error; empty with no error number.
    QString reason;

    friend bool operator==(const StagingFailure&, const StagingFailure&) = default;
};
// The path of the staged "active.png", or why there is none.
using Staged = std::expected<QString, StagingFailure>;

// Writes the capture's PNG and scale; returns the path of "active.png". A capture without
// PNG data, or any failure, leaves no staged capture behind.
Staged stageActiveCapture(const ActiveCapture& capture);
// The same, written (and synced to disk) on the staging queue; the completion runs on the main
// thread. Stages and discards happen in the order asked.
void stageActiveCapture(const ActiveCapture& capture, std::function<void(Staged)> completion);
// True while a background stage has not yet run its completion.
bool hasPendingStages();

// The staged capture, rebuilt (PNG encoded afresh) when "active.png" is fresh at now; a stale
// or unreadable staged capture is discarded instead.
std::optional<ActiveCapture> restoreActiveCapture(const QDateTime& now = QDateTime::currentDateTime());

// Removes "active.png" and "active-scale"; either may be missing.
void discardActiveCapture();

// Removes every expired file of the store's kinds; other files, folders and hidden files stay.
void purgeExpired(const QDateTime& now = QDateTime::currentDateTime());

// Purges every interval seconds on the main thread. Ignored while a timer runs or for an
// interval that is not positive.
void startExpiryTimer(double interval = 60);
void stopExpiryTimer();
bool expiryTimerIsRunning();

// Stops the timer, purges, and discards the staged capture.
void cleanupOnQuit(const QDateTime& now = QDateTime::currentDateTime());

// Reserves a new staged export name by creating it, empty and exclusively: an existing file of
// that name is never touched, a clash takes another tag. The caller writes the file.
std::optional<QString> stagedFileURL(const QString& extension, const QDateTime& now = QDateTime::currentDateTime());
// The same with the source of the four-character tags given, so that clashes can be forced.
std::optional<QString> stagedFileURL(const QString& extension, const QDateTime& now,
                                     const std::function<QString()>& makeTag);

// Writes a drag file; returns its path.
std::optional<QString> writePNG(const QByteArray& data);
// Writes a staged PDF export; returns its path.
std::optional<QString> writePDF(const QByteArray& data, const QDateTime& now = QDateTime::currentDateTime());

// The item a drag of a drag file carries: the file's URL, the PNG, and a TIFF copy (LZW) when
// the PNG decodes.
platform::ClipboardItem pasteboardItem(const QString& filePath, const QByteArray& pngData);

} // namespace TemporaryCaptureStore

} // namespace zentrope

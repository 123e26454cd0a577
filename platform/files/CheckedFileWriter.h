#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <expected>
#include <optional>

namespace zentrope::platform {

// The one way a file is written: into a new temporary file beside it that replaces the old
// file only after every write, the flush and the sync have succeeded; the folder is synced
// after the rename, so that success is reported only once the new file would survive a power
// cut. Any failure before the rename removes the temporary file, the old file stays as it was,
// and the answer is the system's reason; a folder sync that fails is reported as well, with the
// new file already in place.
// Whatever is at the path is replaced, never written through: a symbolic link planted there
// (one to any file of the user) is itself replaced by the new file, and its target stays
// untouched. A regular file keeps its permissions unless others are given; a new one gets
// the usual ones of the user's umask.
namespace CheckedFileWriter {

// Why a write failed: the system's error number, so that a caller can tell a full disk from a
// read-only one, and the system's description of it, never empty.
struct Failure {
    int code = 0;
    QString reason;
};

// Writes the data to the path, with the permissions when given (set before any byte is
// written).
std::expected<void, Failure> write(const QString& path, const QByteArray& data,
                                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Puts a file already written (and synced) in the folder in place of the target, and syncs the
// folder, as write() does with its temporary file; on failure the file stays where it was.
std::expected<void, Failure> replace(const QString& source, const QString& path);

// Whether the name is one of the temporary names this writer uses beside the target: the
// target's name (cut where needed to keep within the 255-byte file name limit), a dot and six
// letters or digits. What an interrupted write leaves behind.
bool isTemporaryName(const QString& name, const QString& target);

} // namespace CheckedFileWriter

} // namespace zentrope::platform

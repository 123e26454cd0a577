#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <expected>
#include <optional>

namespace zentrope::platform {

// The one way a file is written: into a new temporary file beside it that replaces the old
// file only after every write, the flush and the sync have succeeded. Any failure removes the
// temporary file, the old file stays as it was, and the answer is the system's reason.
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

// Whether the name is one of the temporary names this writer uses beside the target: the
// target's name, a dot and six letters or digits. What an interrupted write leaves behind.
bool isTemporaryName(const QString& name, const QString& target);

} // namespace CheckedFileWriter

} // namespace zentrope::platform

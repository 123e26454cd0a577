#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <expected>
#include <optional>

namespace zentrope::platform {

// The one way a file the user keeps is written: into a temporary file beside it that replaces
// the old file only after every write and the flush have succeeded. Qt's own commit lets a
// failed buffered write through (under 16 KiB nothing fails until the flush), which replaced
// a good file with an empty one on a full disk; here any failure cancels the write, the old
// file stays as it was, and the answer is the system's reason.
namespace CheckedFileWriter {

// Writes the data to the path, with the permissions when given (set before any byte is
// written). Returns the system's description of the failure, never empty.
std::expected<void, QString> write(const QString& path, const QByteArray& data,
                                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace CheckedFileWriter

} // namespace zentrope::platform

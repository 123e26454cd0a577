#pragma once

#include "ActiveCapture.h"

#include <QString>

#include <expected>
#include <functional>

namespace zentrope {

// An image an agent names by path. Only a regular file up to the size limit is read, and it
// is read and decoded off the main thread: a device such as /dev/zero or a pipe would
// otherwise exhaust memory or block the application.
namespace AgentImageFile {

// The capture (scale 1), or the reason it could not be opened.
using Result = std::expected<ActiveCapture, QString>;

// Whether the path names a file without a folder to start from ("/…", "~" or "~/…").
bool isAbsolute(const QString& path);
// "~/…" is the home folder. Only for absolute paths.
QString expandedPath(const QString& path);
// On the calling thread: the file's own error text, or the image import's.
Result loadSynchronously(const QString& path, qint64 maximumSize);
// Expands the path, loads on a global queue and calls the completion once on the main queue
// with the expanded path and the result.
void load(const QString& path, qint64 maximumSize, std::function<void(const QString&, Result)> completion);

} // namespace AgentImageFile

} // namespace zentrope

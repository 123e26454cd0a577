#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>

namespace zentrope {

// Writes a capture into the ".zentrope" inbox of an agent session's project folder, under a
// timestamped name and as "latest.png", and deletes timestamped captures older than a day.
// Keeps no state; runs on the calling thread (a global queue, never the main thread).
namespace AgentInbox {

inline const QString folderName = QStringLiteral(".zentrope");
inline const QString latestName = QStringLiteral("latest.png");
inline constexpr double retention = 86400;

// The file system's failure, with its message for the user.
struct Error {
    int code = 0;
    QString message;
};

// Writes `png` byte for byte and returns the timestamped file's path. The inbox must be a real
// folder: a symbolic link there is refused, nothing in it is followed, captures are private
// to the user (0600).
std::expected<QString, Error> deliver(const QByteArray& png, const QString& projectFolder,
                                      const QDateTime& now = QDateTime::currentDateTime());

} // namespace AgentInbox

} // namespace zentrope

/*
 * Runs one read-only statement against a database file and hands it to a callback. query checks
 * the file, sets one deadline and calls attempt up to twice, first on the plain path and then on
 * an immutable URI. Each attempt owns its connection, so a statement must not be kept after the
 * read callback returns.
 */
#include "SQLiteReader.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <unistd.h>

#include <chrono>

namespace zentrope::SQLiteReader {

namespace {

// One connection and its statement, closed together.
struct Connection {
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    ~Connection() {
        // The statement goes first, because sqlite3_close refuses a connection that still has one.
        // SQLite usually supplies a handle even when opening fails, so the early returns rely on
        // this destructor too.
        if (statement) sqlite3_finalize(statement);
        if (database) sqlite3_close(database);
    }
};

using Deadline = std::chrono::steady_clock::time_point;

// Called by SQLite every few thousand virtual-machine steps; a non-zero answer interrupts.
int pastDeadline(void* deadline) { return std::chrono::steady_clock::now() >= *static_cast<Deadline*>(deadline) ? 1 : 0; }

constexpr int progressSteps = 1000;

// Success means that the statement was prepared and read was called, not that a row came back. The
// progress handler keeps a pointer to the deadline, which is why it is passed by reference and
// must outlive the connection.
bool attempt(const QByteArray& name, int flags, Deadline& deadline,
             const std::function<sqlite3_stmt*(sqlite3*)>& prepareStatement,
             const std::function<void(sqlite3_stmt*)>& read) {
    Connection connection;
    if (sqlite3_open_v2(name.constData(), &connection.database, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(connection.database, busyTimeoutMilliseconds);
    sqlite3_progress_handler(connection.database, progressSteps, pastDeadline, &deadline);
    connection.statement = prepareStatement(connection.database);
    if (!connection.statement) return false;
    read(connection.statement);
    return true;
}

} // namespace

bool query(const QString& path, const std::function<sqlite3_stmt*(sqlite3*)>& prepareStatement,
           const std::function<void(sqlite3_stmt*)>& read) {
    const QByteArray local = QFile::encodeName(path);
    if (!QFileInfo(path).isFile() || ::access(local.constData(), R_OK) != 0) return false;
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(queryTimeLimitMilliseconds);
    if (attempt(local, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, deadline, prepareStatement, read)) return true;
    // Both attempts share the deadline, so a first one that used up the time is not followed by a
    // second.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The encoding turns a "?" or "#" in the path into an escape, so that only the appended "?"
    // starts the URI's parameters.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    return attempt(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, deadline, prepareStatement, read);
}

std::optional<QString> text(sqlite3_stmt* statement, int index) {
    const unsigned char* value = sqlite3_column_text(statement, index);
    if (!value) return std::nullopt;
    // The length is asked for after the text, so it counts the bytes of the UTF-8 form. The
    // characters are copied because SQLite's buffer lasts only until the next step or finalize.
    return QString::fromUtf8(reinterpret_cast<const char*>(value), sqlite3_column_bytes(statement, index));
}

sqlite3_stmt* prepare(sqlite3* database, const char* sql, const std::optional<QString>& bind) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK || !statement) {
        if (statement) sqlite3_finalize(statement);
        return nullptr;
    }
    if (bind) {
        const QByteArray value = bind->toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the byte array is gone before the
        // statement is stepped.
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    return statement;
}

int step(sqlite3_stmt* statement) { return sqlite3_step(statement); }

} // namespace zentrope::SQLiteReader

#pragma once

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace zentrope {

// Read-only SQLite access to other applications' databases. Every connection is opened
// read-only, waits at most 200 ms for a writer's lock, binds every value and is closed before
// the call returns. Nothing is ever written. Another program's database is outside input: its
// schema may make any statement endless (a recursive view), so each query, both attempts
// together, is interrupted after a time limit.
namespace SQLiteReader {

inline constexpr int busyTimeoutMilliseconds = 200;
inline constexpr int queryTimeLimitMilliseconds = 2000;

// Opens the database read-only; when the plain open or the statement's preparation fails (a
// writer holds it in a state we cannot read), once more as an immutable URI. A database that
// opens and prepares but has no row gives none without a second attempt, since immutable mode
// ignores the write-ahead log and would read deleted rows back.
// `prepare` returns the statement to step (or null); `read` reads every row until it returns false.
bool query(const QString& path, const std::function<sqlite3_stmt*(sqlite3*)>& prepare,
           const std::function<void(sqlite3_stmt*)>& read);

// The first row of a one-parameter statement, read by `extract`; none when there is no row or
// the database cannot be read. An unreadable path opens nothing.
template <typename T>
std::optional<T> firstRow(const QString& path, const char* sql, const QString& bind,
                          const std::function<T(sqlite3_stmt*)>& extract);

// Text column `index` of the current row; none for NULL.
std::optional<QString> text(sqlite3_stmt* statement, int index);
// Prepares `sql` with `bind` as its first parameter, or gives null.
sqlite3_stmt* prepare(sqlite3* database, const char* sql, const std::optional<QString>& bind);
int step(sqlite3_stmt* statement);

template <typename T>
std::optional<T> firstRow(const QString& path, const char* sql, const QString& bind,
                          const std::function<T(sqlite3_stmt*)>& extract) {
    std::optional<T> result;
    query(
        path, [&](sqlite3* database) { return prepare(database, sql, bind); },
        [&](sqlite3_stmt* statement) {
            if (step(statement) == 100) result = extract(statement);
        });
    return result;
}

} // namespace SQLiteReader

} // namespace zentrope

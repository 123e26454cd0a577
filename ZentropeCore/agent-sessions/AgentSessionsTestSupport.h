#pragma once

// Fixture files for the agent-session tests: databases built through SQLite, text files.

#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace zentrope::testing {

// A database connection the test keeps open while it needs the write-ahead log in place.
class FixtureDatabase {
public:
    explicit FixtureDatabase(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database_), SQLITE_OK);
    }
    ~FixtureDatabase() { sqlite3_close(database_); }
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    void exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(database_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n" << sql;
        sqlite3_free(error);
    }

private:
    sqlite3* database_ = nullptr;
};

inline void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace zentrope::testing

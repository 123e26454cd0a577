#include "CheckedFileWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace zentrope::platform {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

TEST(CheckedFileWriter, WritesTheDataWithThePermissions) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    put(path, "old");
    ASSERT_TRUE(CheckedFileWriter::write(path, "new text", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(contents(path), QByteArray("new text"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    EXPECT_TRUE(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// Below Qt's 16 KiB buffer a write "succeeds" and only the flush fails; above it the write
// itself fails. Either way the old file stays whole and the answer says why.
TEST(CheckedFileWriter, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    for (const qsizetype size : {qsizetype(10), qsizetype(15'000), qsizetype(40'000)}) {
        SCOPED_TRACE(size);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("capture.png"));
        const QByteArray old(16'000, 'o');
        put(path, old);
        std::expected<void, CheckedFileWriter::Failure> result;
        {
            testing::FullDisk full;
            result = CheckedFileWriter::write(path, QByteArray(size, 'n'));
        }
        ASSERT_FALSE(result);
        // The file size limit that stands in for a full disk.
        EXPECT_EQ(result.error().code, EFBIG);
        EXPECT_FALSE(result.error().reason.isEmpty());
        EXPECT_NE(result.error().reason, QStringLiteral("Unknown error"));
        EXPECT_EQ(contents(path), old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("capture.png")})
            << "no temporary file is left";
    }
}

// A link planted where we write, to a file of the user or to a name that does not exist yet,
// is itself replaced: its target is neither written, nor created, nor made private.
TEST(CheckedFileWriter, ALinkAtThePathIsReplacedAndItsTargetStaysUntouched) {
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("users-file.txt"));
        if (targetExists) {
            put(target, "the user's own text");
            ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        const QString path = folder.filePath(QStringLiteral("active.png"));
        ASSERT_TRUE(QFile::link(target, path));
        ASSERT_TRUE(CheckedFileWriter::write(path, "capture", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(contents(path), QByteArray("capture"));
        EXPECT_EQ(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            EXPECT_EQ(contents(target), QByteArray("the user's own text"));
            EXPECT_TRUE(QFile::permissions(target).testFlag(QFileDevice::ReadOther));
        }
    }
}

TEST(CheckedFileWriter, AReplacedFileKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.txt"));
    put(path, "old");
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    ASSERT_TRUE(CheckedFileWriter::write(path, "new"));
    EXPECT_EQ(contents(path), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
}

TEST(CheckedFileWriter, AFolderThatCannotBeWrittenIsAFailureWithAReason) {
    QTemporaryDir folder;
    const auto result = CheckedFileWriter::write(folder.filePath(QStringLiteral("missing/file.txt")), "text");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_FALSE(result.error().reason.isEmpty());
}

} // namespace
} // namespace zentrope::platform

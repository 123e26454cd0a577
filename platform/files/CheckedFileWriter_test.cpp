/*
 * Exercises CheckedFileWriter on real files in throwaway folders, checking both its answer and
 * what is left on disk. Most tests put an old file in place, write over it and read it back, since
 * the promises concern what happens to the file already there. Failures are provoked by a size
 * limit or an absent folder, and the order of rename and sync is read from a system call trace. In
 * that last test the binary starts itself again under strace, with an environment variable telling
 * the second run to do nothing but the write.
 */
#include "CheckedFileWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace zentrope::platform {
namespace {

// A file that cannot be opened reads as empty, so compare the result with non-empty text;
// otherwise a missing file would pass as an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because the ASSERT macros need a void function. A failed assertion leaves only
// this helper, and the calling test carries on with its failure recorded.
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
    // Collects the bits the write did not ask for, so that a single one left on for the group or
    // for others fails the test.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    EXPECT_TRUE(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// Below Qt's 16 KiB buffer a write "succeeds" and only the flush fails; above it the write
// itself fails. Either way the old file stays whole and the answer says why.
TEST(CheckedFileWriter, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    // Qt's buffer holds 16,384 bytes: 10 and 15,000 stay inside it and reach the disk at the
    // flush, while 40,000 exceeds it and reaches the disk during the write.
    for (const qsizetype size : {qsizetype(10), qsizetype(15'000), qsizetype(40'000)}) {
        SCOPED_TRACE(size);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("capture.png"));
        const QByteArray old(16'000, 'o');
        put(path, old);
        // Declared outside the block so that the answer outlives the limit. The checks below then
        // run after the FullDisk object is gone. A default std::expected<void> counts as success,
        // so the failure checked below can only come from the write.
        std::expected<void, CheckedFileWriter::Failure> result;
        {
            testing::FullDisk full;
            result = CheckedFileWriter::write(path, QByteArray(size, 'n'));
        }
        ASSERT_FALSE(result);
        // The file size limit that stands in for a full disk.
        EXPECT_EQ(result.error().code, EFBIG);
        EXPECT_FALSE(result.error().reason.isEmpty());
        // Qt devices give this text when no error was recorded, so it would mean that the system's
        // reason was lost on the way.
        EXPECT_NE(result.error().reason, QStringLiteral("Unknown error"));
        EXPECT_EQ(contents(path), old);
        // Hidden entries are listed too, so that a leftover whose name begins with a dot would
        // also be noticed.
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
            // Others may read the target, whereas the write below asks for owner-only access. Had
            // the permissions been applied through the link, the ReadOther bit would be gone.
            ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        const QString path = folder.filePath(QStringLiteral("active.png"));
        // The link is made at the path and points to the target; it can be made even when the
        // target does not exist.
        ASSERT_TRUE(QFile::link(target, path));
        ASSERT_TRUE(CheckedFileWriter::write(path, "capture", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Reading the path back cannot tell a replaced link from one written through, as both give
        // the new text; this check can.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(contents(path), QByteArray("capture"));
        // In the second round the target must still be absent, because opening the dangling link
        // for writing could have created it.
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
    // Qt's User bits report what the current user may do and come on top of the owner, group and
    // other bits. They are masked out because the value that was set does not contain them.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
}

// Names up to the 255-byte limit are written, multibyte ones included: the temporary name beside
// them is cut to fit, at a character boundary, and is still known as a leftover of the writer.
TEST(CheckedFileWriter, NamesAtTheLengthLimitAreWritten) {
    // One QChar but two bytes in UTF-8, so the limit in bytes is reached at half as many
    // characters.
    const QString eAcute = QStringLiteral("\u00e9");
    // Each pair is a name and the stem its temporary name keeps. A dot and six characters take 7
    // bytes, which leaves 255 - 7 = 248 for the stem. 127 two-byte letters make 254 bytes and are
    // cut to 124, exactly 248. In the last pair the two-byte letter fills bytes 248 and 249, so a
    // cut at 248 would split it and the stem ends at 247.
    const std::vector<std::pair<QString, QString>> cases{
        {QString(248, u'a'), QString(248, u'a')},
        {QString(249, u'a'), QString(248, u'a')},
        {QString(255, u'a'), QString(248, u'a')},
        {eAcute.repeated(127), eAcute.repeated(124)},
        {QString(247, u'a') + eAcute + u'b', QString(247, u'a')},
    };
    for (const auto& [name, stem] : cases) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        put(path, "old");
        ASSERT_TRUE(CheckedFileWriter::write(path, "new"));
        EXPECT_EQ(contents(path), QByteArray("new"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        EXPECT_TRUE(CheckedFileWriter::isTemporaryName(stem + QStringLiteral(".Ab12cZ"), name));
        // Five characters after the dot are one too few, and the next line has a dash where only
        // letters and digits are allowed.
        EXPECT_FALSE(CheckedFileWriter::isTemporaryName(stem + QStringLiteral(".Ab12c"), name));
        EXPECT_FALSE(CheckedFileWriter::isTemporaryName(stem + QStringLiteral(".Ab-2cZ"), name));
    }
    EXPECT_TRUE(CheckedFileWriter::isTemporaryName(QStringLiteral("defaults.json.x1Y2z3"), QStringLiteral("defaults.json")));
    // The stem is shortened only for names near the limit; for a short name a stem lacking one
    // letter belongs to another file.
    EXPECT_FALSE(CheckedFileWriter::isTemporaryName(QStringLiteral("defaults.jso.x1Y2z3"), QStringLiteral("defaults.json")));
}

// Success is said only once the rename is on the disk: the folder that holds the new name is
// synced after the rename. Seen from outside, in the system calls of a run of this test.
TEST(CheckedFileWriter, SyncsTheFolderAfterTheRename) {
    // The traced second run enters here, writes and returns. Without this exit it would start
    // strace again in turn.
    if (const QString path = qEnvironmentVariable("ZENTROPE_CHECKED_WRITE_PATH"); !path.isEmpty()) {
        ASSERT_TRUE(CheckedFileWriter::write(path, "new"));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) GTEST_SKIP() << "strace is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    const QString log = folder.filePath(QStringLiteral("calls.log"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZENTROPE_CHECKED_WRITE_PATH"), path);
    child.setProcessEnvironment(environment);
    // The option -f follows threads and child processes, and -qq keeps strace's own messages out
    // of the way. The link /proc/self/exe gives the path of this test binary, and the filter
    // confines the second run to this one test.
    child.start(QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                 QStringLiteral("trace=openat,rename,renameat,renameat2,fsync,fdatasync"),
                 QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 QStringLiteral("--gtest_filter=CheckedFileWriter.SyncsTheFolderAfterTheRename")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    // Where tracing is forbidden, as in some containers, strace complains about ptrace; that says
    // nothing about the writer, so the test is skipped.
    if (errors.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here: " << errors.toStdString();
    // strace passes on the exit code of the program it ran, so a failed assertion in the second
    // run shows up here.
    ASSERT_EQ(child.exitCode(), 0) << errors.toStdString();
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(contents(path), QByteArray("new"));
    // After the rename to the file's name: the folder opened, then that descriptor synced.
    const QString text = QString::fromUtf8(calls.readAll());
    // The path must be the last argument and the result 0, so a failed rename or one to another
    // name does not count. Escaping keeps the dots in the path literal.
    const qsizetype renamed = text.indexOf(QRegularExpression(QStringLiteral("rename[a-z0-9]*\\(.*\"%1\"\\)\\s*= 0")
                                                                  .arg(QRegularExpression::escape(path))));
    ASSERT_GE(renamed, 0) << text.toStdString();
    // The search starts at the rename, so an earlier opening of the folder is ignored. The number
    // after the equals sign is the descriptor: if the call ends in "= 7", the next check looks for
    // "fsync(7) = 0" further on.
    const QRegularExpressionMatch opened =
        QRegularExpression(QStringLiteral("openat\\(AT_FDCWD, \"%1\", [^)]*O_DIRECTORY[^)]*\\)\\s*= (\\d+)")
                               .arg(QRegularExpression::escape(folder.path())))
            .match(text, renamed);
    ASSERT_TRUE(opened.hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("fsync\\(%1\\)\\s*= 0").arg(opened.captured(1)))
                    .match(text, opened.capturedEnd())
                    .hasMatch())
        << text.toStdString();
}

// The folder "missing" is never created, so there is nowhere to put the temporary file and the
// system answers ENOENT.
TEST(CheckedFileWriter, AFolderThatCannotBeWrittenIsAFailureWithAReason) {
    QTemporaryDir folder;
    const auto result = CheckedFileWriter::write(folder.filePath(QStringLiteral("missing/file.txt")), "text");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_FALSE(result.error().reason.isEmpty());
}

} // namespace
} // namespace zentrope::platform

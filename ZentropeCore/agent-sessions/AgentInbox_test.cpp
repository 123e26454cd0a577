/*
 * Runs AgentInbox::deliver against real temporary folders and then reads back what is on disk. The
 * tests cover names, contents and permissions, the pruning of old captures, and deliveries that
 * must fail without leaving new files behind. Most pass a fixed time, which makes the timestamped
 * names predictable. Obstacles such as links, a folder at "latest.png" or a file size limit are
 * set up before the call they are meant to disturb.
 */
#include "AgentInbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace zentrope {
namespace {

// The marker tells a file that cannot be opened from an empty one, which matters where an empty
// capture is delivered.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An ASSERT in here leaves only this helper, not the test that called it. The file is closed
// before its times are set.
void touch(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Lowers the largest file this process may write, as a full disk would cut a write short.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, write() fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit goes down, so an unprivileged process can raise it again afterwards.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit is lifted before the old signal handling returns, so the default action never
    // applies while the limit is low.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

TEST(AgentInbox, AWriteCutShortLeavesNoPartialImageAndIsReported) {
    QTemporaryDir dir;
    const QString project = dir.filePath("shop");
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 5, 7));
    // Delivered without a limit, so there is an older whole capture that the failed ones must
    // leave alone.
    ASSERT_TRUE(AgentInbox::deliver("small", project, now).has_value());
    // 65536 bytes against a limit of 4096: the file is created and partly written before the
    // failure, so there is something to clean up.
    const QByteArray large(64 * 1024, 'x');
    for (const QDateTime when : {now.addSecs(1), now.addSecs(2)}) {
        std::expected<QString, AgentInbox::Error> delivered;
        {
            // The limit holds for the whole process, so the block ends it before the expectations
            // run.
            FileSizeLimit limit(4096);
            delivered = AgentInbox::deliver(large, project, when);
        }
        ASSERT_FALSE(delivered.has_value());
        EXPECT_EQ(delivered.error().code, EFBIG);
        EXPECT_FALSE(delivered.error().message.isEmpty());
    }
    // Only what was whole stays: no cut-off capture, no cut-off copy set aside for "latest.png".
    EXPECT_EQ(QDir(project + "/.zentrope").entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".gitignore", "Zentrope-20260301-090507.png", "latest.png"}));
    EXPECT_EQ(read(project + "/.zentrope/latest.png"), "small");
}

// "latest.png" that cannot be replaced fails the delivery as a whole: no newer timestamped
// capture is left beside a "latest.png" that still shows an older one.
TEST(AgentInbox, ALatestThatCannotBeReplacedLeavesNoNewerCapture) {
    QTemporaryDir dir;
    const QString project = dir.filePath("shop");
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 5, 7));
    // A file cannot be renamed over a folder, so the last step fails after the timestamped capture
    // has already been written.
    ASSERT_TRUE(QDir().mkpath(project + "/.zentrope/latest.png/kept"));
    const auto delivered = AgentInbox::deliver("one", project, now);
    ASSERT_FALSE(delivered.has_value());
    EXPECT_FALSE(delivered.error().message.isEmpty());
    EXPECT_EQ(QDir(project + "/.zentrope").entryList({"Zentrope-*", ".latest-*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A link planted at "latest.png" is replaced; the file it pointed at keeps its bytes.
TEST(AgentInbox, ALinkAtLatestIsReplacedNotWrittenThrough) {
    QTemporaryDir dir;
    const QString project = dir.filePath("shop");
    ASSERT_TRUE(QDir().mkpath(project + "/.zentrope"));
    const QString target = dir.filePath("notes.txt");
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    // Renaming over a link replaces the link's own entry in the folder and does not open its
    // target.
    ASSERT_TRUE(QFile::link(target, project + "/.zentrope/latest.png"));
    ASSERT_TRUE(AgentInbox::deliver("png", project).has_value());
    EXPECT_EQ(read(target), "notes");
    EXPECT_FALSE(QFileInfo(project + "/.zentrope/latest.png").isSymLink());
    EXPECT_EQ(read(project + "/.zentrope/latest.png"), "png");
}

TEST(AgentInbox, WritesTimestampedCapturesLatestAndGitignore) {
    QTemporaryDir dir;
    // Neither "new" nor "shop" exists yet; the delivery creates both.
    const QString project = dir.filePath("new/shop");
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 5, 7));
    const auto first = AgentInbox::deliver("one", project, now);
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    EXPECT_EQ(*first, project + "/.zentrope/Zentrope-20260301-090507.png");
    // The same second gives the same base name, so the second capture gets the suffix " 2" and
    // does not overwrite the first.
    const auto second = AgentInbox::deliver("two", project, now);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, project + "/.zentrope/Zentrope-20260301-090507 2.png");
    EXPECT_EQ(read(*first), "one");
    EXPECT_EQ(read(project + "/.zentrope/latest.png"), "two");
    EXPECT_EQ(read(project + "/.zentrope/.gitignore"), QByteArray("\x2A\x0A"));
    // Captures are created with mode 0600, and a umask can only take further bits away.
    EXPECT_EQ(QFileInfo(*second).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
    // The two captures, "latest.png" and ".gitignore"; a file left over from writing "latest.png"
    // aside would make it five.
    EXPECT_EQ(QDir(project + "/.zentrope").entryList(QDir::Files | QDir::Hidden).size(), 4);

    // The ignore file is only written when absent, so the user's own version must survive the next
    // delivery.
    QFile ignore(project + "/.zentrope/.gitignore");
    ASSERT_TRUE(ignore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ignore.write("mine\n");
    ignore.close();
    ASSERT_TRUE(AgentInbox::deliver("", project, now).has_value());
    EXPECT_EQ(read(project + "/.zentrope/.gitignore"), "mine\n");
    EXPECT_EQ(read(project + "/.zentrope/latest.png"), "");
}

TEST(AgentInbox, PrunesTimestampedCapturesOlderThanADay) {
    QTemporaryDir dir;
    const QString inbox = dir.filePath(".zentrope");
    QDir().mkpath(inbox);
    // Whole seconds, because touch() drops fractions: with one left in the current time, the file
    // aged exactly a day would count as older.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    touch(inbox + "/Zentrope-old.png", now.addSecs(-86401));
    // Exactly 86400 seconds old is still kept, as only a greater age is pruned; the file above is
    // one second over.
    touch(inbox + "/Zentrope-day.png", now.addSecs(-86400));
    touch(inbox + "/Zentrope-future.png", now.addSecs(3600));
    // The prefix and the ending are compared with case, so this name and the lower-case one are
    // not pruned, however old.
    touch(inbox + "/Zentrope-upper.PNG", now.addSecs(-90000));
    touch(inbox + "/zentrope-lower.png", now.addSecs(-90000));
    touch(inbox + "/latest.png", now.addSecs(-90000));
    QTemporaryDir outside;
    touch(outside.filePath("Zentrope-kept.png"), now.addSecs(-90000));
    ASSERT_TRUE(QFile::link(outside.filePath("Zentrope-kept.png"), inbox + "/Zentrope-link.png"));
    ASSERT_TRUE(AgentInbox::deliver("x", dir.path(), now).has_value());
    const QStringList left = QDir(inbox).entryList({"Zentrope-*", "zentrope-*", "latest.png"}, QDir::Files | QDir::System);
    EXPECT_FALSE(left.contains("Zentrope-old.png"));
    EXPECT_TRUE(left.contains("Zentrope-day.png"));
    EXPECT_TRUE(left.contains("Zentrope-future.png"));
    EXPECT_TRUE(left.contains("Zentrope-upper.PNG"));
    EXPECT_TRUE(left.contains("zentrope-lower.png"));
    EXPECT_TRUE(left.contains("latest.png"));
    // The link itself went; what it pointed at did not.
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("Zentrope-kept.png")));
}

TEST(AgentInbox, RefusesAnInboxThatIsALinkOrAFile) {
    QTemporaryDir dir, elsewhere;
    // The existing link makes mkdir() report EEXIST, which is tolerated; opening it without
    // following links is what refuses it. The linked folder must stay empty.
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath(".zentrope")));
    EXPECT_FALSE(AgentInbox::deliver("x", dir.path()).has_value());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    QTemporaryDir blocked;
    // A plain file gets past mkdir() in the same way and is then refused because the inbox is
    // opened as a directory.
    QFile file(blocked.filePath(".zentrope"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto result = AgentInbox::deliver("x", blocked.path());
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().message.isEmpty());
}

} // namespace
} // namespace zentrope

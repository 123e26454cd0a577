/*
 * Checks the temporary capture store against real files in a temporary directory: what it writes
 * and with which permissions, how its writers fail, and what it removes by age. The store's folder
 * is shared state, so the fixture points it at a path inside that directory before a test and puts
 * the default back afterwards. The tests work on the folder from both sides: they call the store,
 * and they plant, age and read files directly through the fixture's helpers, with one fixed time
 * for both where exact ages matter. Background staging and the expiry timer need a running event
 * loop, so those tests spin one until the completion or the removal shows.
 */
#include "TemporaryCaptureStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

using namespace zentrope;
namespace Store = zentrope::TemporaryCaptureStore;
using namespace std::chrono_literals;

namespace {

// A mask for privacy checks: a folder of mode 0700 or a file of mode 0600 gives 0 when combined
// with it, and a single right for group or others gives something else.
constexpr auto groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::WriteOther | QFile::ExeOther;

ImageRef bitmap(QColor color = Qt::magenta, QSize size = QSize(30, 20)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return makeImageRef(std::move(image));
}

// Gives each test a directory of its own, removed with the fixture. The path and file helpers work
// from the fixture's own folder member, not from the store's setting, so they still reach the same
// files after a test has sent the store elsewhere with setFolder.
class TemporaryCaptureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Neither "cache" nor "captures" is created here, so a test starts with both levels
        // missing and a successful store call has to make them. The test of purging a missing
        // folder depends on this.
        folder = root.path() + QStringLiteral("/cache/captures");
        Store::setFolder(folder);
    }
    void TearDown() override {
        // A timer left running would go on purging in whatever folder is set next, the user's
        // default one included, and would make the next test's startExpiryTimer be ignored.
        Store::stopExpiryTimer();
        Store::setFolder(std::nullopt);
    }

    QString path(const QString& name) const { return folder + u'/' + name; }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }

    // A file that is missing or cannot be opened reads as empty, so comparing with non-empty bytes
    // also proves that the file is there.
    QByteArray contents(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Plants a file without going through the store. The age counts back from the fixture's now;
    // without one the file keeps the time of the write and counts as fresh. A failed ASSERT in
    // this helper and the ones below leaves only the helper: the test is marked failed but runs
    // on.
    void write(const QString& name, const QByteArray& data, std::optional<qint64> ageSeconds = std::nullopt) {
        QDir().mkpath(folder);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.flush(); // a later write would set the modification time again
        if (ageSeconds) {
            ASSERT_TRUE(file.setFileTime(now.addSecs(-*ageSeconds), QFileDevice::FileModificationTime));
        }
    }

    // Backdates an existing file without changing its bytes. ReadWrite matters here: opening with
    // WriteOnly alone would truncate the file. Since the same now goes to the store, age 86'400
    // puts the file exactly on the 24-hour limit, however long the test takes.
    void age(const QString& name, qint64 seconds) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-seconds), QFileDevice::FileModificationTime));
    }

    void stage(double scale) {
        const ActiveCapture capture(bitmap(), scale);
        ASSERT_TRUE(Store::stageActiveCapture(capture));
    }

    QTemporaryDir root;
    QString folder;
    // Whole seconds, as the file system keeps them.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
};

} // namespace

TEST_F(TemporaryCaptureStoreTest, StagesThePngAndTheScalePrivately) {
    const ActiveCapture capture(bitmap(), 1.5);
    const auto staged = Store::stageActiveCapture(capture);
    ASSERT_TRUE(staged);
    EXPECT_EQ(*staged, path(Store::activeCaptureFileName));
    EXPECT_EQ(contents(Store::activeCaptureFileName), *capture.pngData());
    EXPECT_EQ(contents(Store::activeScaleFileName), "1.5");

    EXPECT_EQ(QFileInfo(folder).permissions() & groupOrOther, 0);
    // Hidden entries are listed too, so a leftover temporary file with wider rights would also be
    // caught.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(name.toStdString());
        const auto permissions = QFileInfo(path(name)).permissions();
        EXPECT_EQ(permissions & groupOrOther, 0);
        EXPECT_TRUE(permissions & QFile::ReadOwner && permissions & QFile::WriteOwner);
    }
}

TEST_F(TemporaryCaptureStoreTest, MakesAnExistingFolderPrivate) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // Qt's permission flags use one hexadecimal digit each for owner, current user, group and
    // others, so 0x7755 is the Unix mode 0755: readable by everyone, which the next write has to
    // take back.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    ASSERT_TRUE(Store::writePNG("png"));
    EXPECT_EQ(QFileInfo(folder).permissions() & groupOrOther, 0);
}

// A captures folder that links to one of the user's own folders is neither used nor changed.
// A captures folder of the user's own that cannot be made private, in a read-only home, is
// named as read-only, not as a link or someone else's folder. The store runs in a run of this
// test in a mount namespace of its own, where the folder is read-only.
TEST_F(TemporaryCaptureStoreTest, AReadOnlyFolderIsNamedAsSuch) {
    // The test plays two parts. With the variable set it is the child that the code below starts:
    // it uses the parent's folder instead of the one from SetUp, checks the error and returns
    // before it could start a child itself.
    if (const QString readOnly = qEnvironmentVariable("ZENTROPE_READ_ONLY_CAPTURES"); !readOnly.isEmpty()) {
        Store::setFolder(readOnly);
        const Store::Staged staged = Store::stageActiveCapture(ActiveCapture(bitmap()));
        ASSERT_FALSE(staged);
        EXPECT_FALSE(staged.error().refusedFolder);
        EXPECT_EQ(staged.error().code, EROFS);
        return;
    }
    // Tries out whether a mount namespace can be made. A missing unshare program and missing
    // rights both give a result other than 0, and both skip the test.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no private mount namespace can be made here";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder exists but is open to others before it becomes read-only, so the child's store
    // meets a folder of the right owner whose mode it cannot change.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZENTROPE_READ_ONLY_CAPTURES"), folder);
    child.setProcessEnvironment(environment);
    // After "sh -c" and its script, the next argument becomes $0, here the path of this test
    // program, and the one after it $1, the cache directory. Binding the directory onto itself
    // makes it a mount point, which can then be made read-only without touching the rest of the
    // file system. The exec replaces the shell, so the exit code read below is the test's own. The
    // mounts exist only in the child's namespace.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$0\" "
                                "--gtest_filter=TemporaryCaptureStoreTest.AReadOnlyFolderIsNamedAsSuch"),
                 QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), root.path() + QStringLiteral("/cache")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    // Exit code 0 is not enough: a child that skipped the test would also end with 0. This line of
    // output shows that it ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(TemporaryCaptureStoreTest, RefusesASymlinkedFolderAndLeavesItsTargetAlone) {
    const QString target = root.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::Permissions(0x7755)));
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/cache")));
    ASSERT_TRUE(QFile::link(target, folder));

    // The refusal carries error number 0 and no reason, because the store turns the folder down
    // itself and no system call has failed.
    EXPECT_EQ(Store::stageActiveCapture(ActiveCapture(bitmap())), std::unexpected(Store::StagingFailure{true, 0, {}}));
    EXPECT_FALSE(Store::writePNG("png"));
    EXPECT_FALSE(Store::writePDF("%PDF", now));
    // The mask drops the owner digit, which Qt reports beside the one for the current user: 0x7755
    // becomes 0x0755, the mode set above.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0777, 0x0755);
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Links planted in the folder at the names of the staged pair point at files of the user: each
// capture replaces the links, and the files behind them keep their bytes and their mode.
TEST_F(TemporaryCaptureStoreTest, LinksAtTheStagedNamesAreReplacedNotWrittenThrough) {
    const QString documents = root.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {Store::activeCaptureFileName, Store::activeScaleFileName}) {
        const QString target = documents + u'/' + name + QStringLiteral(".txt");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes of the user");
        file.close();
        ASSERT_TRUE(QFile::setPermissions(target, QFile::Permissions(0x6644)));
        ASSERT_TRUE(QFile::link(target, path(name)));
    }
    stage(2);
    for (const QString& name : {Store::activeCaptureFileName, Store::activeScaleFileName}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = documents + u'/' + name + QStringLiteral(".txt");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("notes of the user"));
        EXPECT_EQ(QFileInfo(target).permissions() & 0x0777, 0x0644);
        EXPECT_FALSE(QFileInfo(path(name)).isSymLink());
        EXPECT_FALSE(QFile::permissions(path(name)) & groupOrOther);
    }
    EXPECT_FALSE(QImage::fromData(contents(Store::activeCaptureFileName)).isNull());
}

// On a full disk every writer fails and leaves no short file behind; the capture staged before
// stays whole, also when the new scale would still fit but its image does not.
TEST_F(TemporaryCaptureStoreTest, FailedWritesAreFailuresAndLeaveNoShortFiles) {
    const ActiveCapture previous(bitmap(Qt::green), 3);
    ASSERT_TRUE(Store::stageActiveCapture(previous));
    // The whole listing is compared, hidden files included, so a half-written or temporary file
    // fails the check as surely as a changed pair. The names come sorted, and "-" sorts before
    // ".", which puts the scale first.
    const auto previousKept = [&] {
        EXPECT_EQ(contents(Store::activeCaptureFileName), *previous.pngData());
        EXPECT_EQ(contents(Store::activeScaleFileName), "3.0");
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{Store::activeScaleFileName, Store::activeCaptureFileName}));
    };
    const ActiveCapture capture(bitmap(), 2);
    {
        // A limit of 16 has room for the text "2.0" but not for a PNG, whose signature and header
        // chunk alone take 33 bytes. Were the new scale put in place before the image had
        // succeeded, the old image would be left with scale 2 instead of 3.
        zentrope::testing::FullDisk roomForTheScaleOnly(16);
        const Store::Staged failed = Store::stageActiveCapture(capture);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, EFBIG);
    }
    previousKept();
    {
        zentrope::testing::FullDisk full;
        const Store::Staged failed = Store::stageActiveCapture(capture);
        ASSERT_FALSE(failed);
        // The writer's own error goes up, for the caller to say (the size limit stands in for a full disk).
        EXPECT_EQ(failed.error().code, EFBIG);
        EXPECT_FALSE(failed.error().reason.isEmpty());
        EXPECT_FALSE(Store::writePNG("png"));
        EXPECT_FALSE(Store::writePDF("%PDF", now));
        std::optional<Store::Staged> staged;
        Store::stageActiveCapture(capture, [&](Store::Staged path) { staged = path; });
        // The wait stays inside the block so that the limit still holds while the staging queue
        // writes.
        ASSERT_TRUE(zentrope::testing::waitUntil([&] { return staged.has_value(); }));
        // Compares error number, description and folder flag at once: the background variant must
        // report the same failure as the direct one.
        EXPECT_EQ(*staged, failed);
    }
    previousKept();
}

TEST_F(TemporaryCaptureStoreTest, StagingInTheBackgroundKeepsOrderWithDiscards) {
    const ActiveCapture capture(bitmap(Qt::green), 3);
    // The completion writes to this local by reference, so the test has to wait for it before the
    // variable goes out of scope.
    std::optional<Store::Staged> staged;
    Store::stageActiveCapture(capture, [&](Store::Staged path) { staged = path; });
    // A discard asked after the stage waits for it, so nothing is left behind.
    Store::discardActiveCapture();
    // Checked before the event loop runs again: the discard has done its work by the time it
    // returns, although the completion of the stage is still to come.
    EXPECT_FALSE(exists(Store::activeCaptureFileName));
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return staged.has_value(); }));
    // The stage reports what it did at its turn in the queue, so it still delivers the path, even
    // though the discard has since removed the file.
    EXPECT_EQ(*staged, path(Store::activeCaptureFileName));

    // Without the reset the next wait would be satisfied at once by the first result.
    staged.reset();
    Store::stageActiveCapture(capture, [&](Store::Staged path) { staged = path; });
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return staged.has_value(); }));
    EXPECT_EQ(contents(Store::activeCaptureFileName), *capture.pngData());
    EXPECT_EQ(contents(Store::activeScaleFileName), "3.0");
}

TEST_F(TemporaryCaptureStoreTest, ScaleTextReadsBackToTheSameNumber) {
    const struct {
        double scale;
        const char* text;
    } cases[] = {{1, "1.0"}, {2, "2.0"}, {1.5, "1.5"}, {1.25, "1.25"}, {2.0 / 3 + 1, "1.6666666666666665"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        stage(c.scale);
        EXPECT_EQ(contents(Store::activeScaleFileName), c.text);
        const auto restored = Store::restoreActiveCapture(now);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->scale(), c.scale);
    }
}

TEST_F(TemporaryCaptureStoreTest, StagingAgainReplacesThePair) {
    stage(2);
    const ActiveCapture second(bitmap(Qt::green), 3);
    ASSERT_TRUE(Store::stageActiveCapture(second));
    EXPECT_EQ(contents(Store::activeCaptureFileName), *second.pngData());
    EXPECT_EQ(contents(Store::activeScaleFileName), "3.0");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A capture without PNG data also removes the pair staged earlier. This differs from a failed
// write, after which the earlier pair is expected to stay.
TEST_F(TemporaryCaptureStoreTest, CaptureWithoutPngLeavesNothingStaged) {
    stage(2);
    const ActiveCapture withoutPng(nullptr);
    ASSERT_FALSE(withoutPng.pngData());
    EXPECT_FALSE(Store::stageActiveCapture(withoutPng));
    EXPECT_FALSE(exists(Store::activeCaptureFileName));
    EXPECT_FALSE(exists(Store::activeScaleFileName));
}

TEST_F(TemporaryCaptureStoreTest, FailedFolderCreationWritesNothing) {
    stage(2);
    // A regular file stands where a parent folder would have to be, so making any folder beneath
    // it fails with ENOTDIR.
    write(QStringLiteral("file"), "not a folder");
    // Also below a missing folder: the reason is the first folder's that could not be made, not
    // "missing" for the one below it.
    for (const QString& below : {QStringLiteral("/cache/captures"), QStringLiteral("/captures")}) {
        Store::setFolder(path(QStringLiteral("file")) + below);
        const Store::Staged staged = Store::stageActiveCapture(ActiveCapture(bitmap()));
        ASSERT_FALSE(staged);
        EXPECT_EQ(staged.error().code, ENOTDIR) << below.toStdString();
    }
    // The store still points below the regular file from the last round of the loop, so these
    // writers run into the same obstacle and must return none.
    EXPECT_FALSE(Store::writePNG("png"));
    EXPECT_FALSE(Store::stagedFileURL(QStringLiteral("gif"), now));
    EXPECT_FALSE(Store::writePDF("%PDF", now));
}

TEST_F(TemporaryCaptureStoreTest, RestoresOnlyAFreshCapture) {
    const struct {
        qint64 age;
        bool restored;
    } cases[] = {{86'399, true}, {86'400, false}, {200'000, false}};
    // Only the image is aged, so its time alone decides. The limit itself counts as expired:
    // 86'399 seconds restores, 86'400 does not. A stale capture must be gone from the disk
    // afterwards together with its scale, not merely be passed over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        stage(2);
        age(Store::activeCaptureFileName, c.age);
        const auto restored = Store::restoreActiveCapture(now);
        EXPECT_EQ(bool(restored), c.restored);
        EXPECT_EQ(exists(Store::activeCaptureFileName), c.restored);
        EXPECT_EQ(exists(Store::activeScaleFileName), c.restored);
        if (restored) {
            EXPECT_EQ(restored->scale(), 2);
            EXPECT_EQ(restored->image()->size(), QSize(30, 20));
            ASSERT_TRUE(restored->pngData());
            EXPECT_EQ(QImage::fromData(*restored->pngData()).size(), QSize(30, 20));
        }
    }
}

TEST_F(TemporaryCaptureStoreTest, AnUnusableStoredScaleReadsAsOne) {
    // Besides text that is not a number, values that parse are turned down as well: "0.5" and "-3"
    // lie below 1, and "nan" and "inf" are not finite. "2.0" is the control case that must be
    // taken.
    const std::optional<QByteArray> cases[] = {std::nullopt, "wide", "0.5", "-3", "nan", "inf", "", "2.0"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text.value_or("(missing)").toStdString());
        // Scale 4 is neither of the two results expected below, so a value surviving from this
        // stage would show.
        stage(4);
        if (text)
            write(Store::activeScaleFileName, *text);
        else
            QFile::remove(path(Store::activeScaleFileName));
        const auto restored = Store::restoreActiveCapture(now);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->scale(), text == "2.0" ? 2 : 1);
    }
}

TEST_F(TemporaryCaptureStoreTest, AnUndecodableStagedCaptureIsDiscarded) {
    stage(2);
    // The replaced file has just been written and is therefore fresh, so it is the failed decoding
    // and not its age that leads to the discard.
    write(Store::activeCaptureFileName, "not a png");
    EXPECT_FALSE(Store::restoreActiveCapture(now));
    EXPECT_FALSE(exists(Store::activeCaptureFileName));
    EXPECT_FALSE(exists(Store::activeScaleFileName));
}

TEST_F(TemporaryCaptureStoreTest, PurgeRemovesOnlyExpiredStoreFiles) {
    // 90'000 seconds are 25 hours, one more than the limit. The cases pair age with name: an old
    // file stays when its extension is not one of the store's, when the extension is in capitals,
    // or when the file is hidden. The old scale goes although the fresh image beside it stays.
    constexpr qint64 old = 90'000, fresh = 60;
    const struct {
        const char* name;
        qint64 age;
        bool kept;
    } cases[] = {
        {"drag-2F1C6A52-0E5B-4C62-9C1B-5B8A0C1D2E3F.png", old, false},
        {"drag-2F1C6A52-0E5B-4C62-9C1B-5B8A0C1D2E40.png", fresh, true},
        {"Zentrope-20240101-120000-ab12.mp4", old, false},
        {"Zentrope-20240101-120000-ab12.pdf", 86'400, false},
        {"Zentrope-20240101-120000-ab12.gif", 86'399, true},
        {"Zentrope-20240101-120000-ab12.txt", old, true},
        {"Zentrope-20240101-120000-ab12.PDF", old, true},
        {"notes.png", old, true},
        {".drag-hidden.png", old, true},
        {"active-scale", old, false},
        {"active.png", fresh, true},
    };
    for (const auto& c : cases) write(QString::fromLatin1(c.name), "x", c.age);
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("drag-folder"))));

    Store::purgeExpired(now);

    for (const auto& c : cases) EXPECT_EQ(exists(QString::fromLatin1(c.name)), c.kept) << c.name;
    EXPECT_TRUE(exists(QStringLiteral("drag-folder")));
}

// An expired capture takes its scale along; an expired scale goes alone and the capture then
// restores at scale 1.
TEST_F(TemporaryCaptureStoreTest, PurgeOfTheStagedPair) {
    for (const QString& expired : {Store::activeCaptureFileName, Store::activeScaleFileName}) {
        SCOPED_TRACE(expired.toStdString());
        stage(2);
        // Only one half of the pair is put on the limit; the other stays as fresh as the stage
        // above left it.
        age(expired, 86'400);
        Store::purgeExpired(now);
        const bool captureKept = expired == Store::activeScaleFileName;
        EXPECT_EQ(exists(Store::activeCaptureFileName), captureKept);
        EXPECT_FALSE(exists(Store::activeScaleFileName));
        if (captureKept) {
            const auto restored = Store::restoreActiveCapture(now);
            ASSERT_TRUE(restored);
            EXPECT_EQ(restored->scale(), 1);
        }
    }
}

TEST_F(TemporaryCaptureStoreTest, PurgeOfAMissingFolderDoesNothing) {
    Store::purgeExpired(now);
    // A purge must not create the folder as a side effect of looking into it.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(TemporaryCaptureStoreTest, StagedExportNamesAreReservedPrivately) {
    const auto first = Store::stagedFileURL(QStringLiteral("mp4"), now);
    const auto second = Store::stagedFileURL(QStringLiteral("mp4"), now);
    ASSERT_TRUE(first && second);
    // The time in the name is local time. Both calls use the same second, so the two names can
    // differ only in their tags, and the second call finds the first name already taken on disk
    // should it draw the same tag.
    const QString stem = QStringLiteral("Zentrope-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-';
    const QRegularExpression name(QRegularExpression::anchoredPattern(QRegularExpression::escape(stem) + "[0-9a-f]{4}\\.mp4"));
    for (const QString& path : {*first, *second}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.permissions() & groupOrOther, 0);
    }
    EXPECT_NE(*first, *second);
}

TEST_F(TemporaryCaptureStoreTest, AClashingExportNameTakesAnotherTag) {
    const QString stem = QStringLiteral("Zentrope-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    write(stem + QStringLiteral("-aaaa.gif"), "someone else's export");
    // The first tag runs into the file planted above and the second is free. The list holds no
    // more than these two, and takeFirst must not be called on an empty list, so the store may ask
    // only twice.
    QStringList tags{QStringLiteral("aaaa"), QStringLiteral("bbbb")};
    const auto path = Store::stagedFileURL(QStringLiteral("gif"), now, [&] { return tags.takeFirst(); });
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), stem + QStringLiteral("-bbbb.gif"));
    EXPECT_EQ(contents(stem + QStringLiteral("-aaaa.gif")), "someone else's export");

    // When the source keeps giving a taken tag, the store has to give up and return none instead
    // of trying for ever.
    EXPECT_FALSE(Store::stagedFileURL(QStringLiteral("gif"), now, [] { return QStringLiteral("aaaa"); }));
}

TEST_F(TemporaryCaptureStoreTest, WritesDragAndPdfFiles) {
    const auto drag = Store::writePNG("png bytes");
    ASSERT_TRUE(drag);
    // The pattern asks for the UUID in capitals and without braces, whereas QUuid's default text
    // is in lower case with braces.
    const QRegularExpression dragName(QStringLiteral("^drag-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"));
    EXPECT_TRUE(dragName.match(QFileInfo(*drag).fileName()).hasMatch()) << drag->toStdString();
    EXPECT_EQ(contents(QFileInfo(*drag).fileName()), "png bytes");

    // The bytes are stored as given: neither this text nor "png bytes" above is a complete
    // document of its kind.
    const auto pdf = Store::writePDF("%PDF-1.4", now);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(QFileInfo(*pdf).fileName().endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(contents(QFileInfo(*pdf).fileName()), "%PDF-1.4");
    EXPECT_EQ(QFileInfo(*pdf).permissions() & groupOrOther, 0);
}

TEST_F(TemporaryCaptureStoreTest, ExpiryTimerPurgesWhileItRuns) {
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // "interval <= 0" would let it through.
    for (const double interval : {0.0, -1.0, double(NAN)}) {
        Store::startExpiryTimer(interval);
        EXPECT_FALSE(Store::expiryTimerIsRunning()) << interval;
    }
    Store::startExpiryTimer(3600);
    Store::startExpiryTimer(0.02); // ignored: a timer runs
    const QString dragFile = QStringLiteral("drag-old.png");
    write(dragFile, "x", 90'000);
    // Had the second start replaced the first timer, it would fire every 20 ms and remove the
    // 25-hour-old file well within these 150 ms. With the one-hour timer still in place the file
    // survives.
    zentrope::testing::spinEventLoop(150ms);
    EXPECT_TRUE(exists(dragFile));

    Store::stopExpiryTimer();
    // Once the old timer is stopped, the same short interval is accepted. The file is an hour past
    // the limit, so the seconds between the fixture's now and the moment of the purge make no
    // difference.
    Store::startExpiryTimer(0.02);
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return !exists(dragFile); }, 5s));
}

TEST_F(TemporaryCaptureStoreTest, CleanupOnQuitLeavesNoCaptureBehind) {
    Store::startExpiryTimer(3600);
    stage(2);
    write(QStringLiteral("drag-old.png"), "x", 90'000);
    write(QStringLiteral("drag-new.png"), "x", 60);
    // The staged pair goes although it is fresh, because quitting discards it whatever its age.
    // Drag files follow the ordinary limit, so the one that is a minute old stays.
    Store::cleanupOnQuit(now);
    EXPECT_FALSE(Store::expiryTimerIsRunning());
    EXPECT_FALSE(exists(Store::activeCaptureFileName));
    EXPECT_FALSE(exists(Store::activeScaleFileName));
    EXPECT_FALSE(exists(QStringLiteral("drag-old.png")));
    EXPECT_TRUE(exists(QStringLiteral("drag-new.png")));
}

TEST_F(TemporaryCaptureStoreTest, DragItemCarriesTheFileThePngAndATiff) {
    const ActiveCapture capture(bitmap(Qt::blue, QSize(200, 120)));
    const auto file = Store::writePNG(*capture.pngData());
    ASSERT_TRUE(file);

    const auto item = Store::pasteboardItem(*file, *capture.pngData());
    namespace ClipboardType = platform::ClipboardType;
    EXPECT_EQ(item.types(), (QStringList{ClipboardType::uriList, ClipboardType::png, ClipboardType::tiff}));
    // Entries of a URI list end with a line break, which is trimmed before the URL is parsed.
    EXPECT_EQ(QUrl::fromEncoded(item.data(ClipboardType::uriList)->trimmed()), QUrl::fromLocalFile(*file));
    EXPECT_EQ(item.data(ClipboardType::png), capture.pngData());
    const QByteArray tiff = *item.data(ClipboardType::tiff);
    EXPECT_EQ(QImage::fromData(tiff, "TIFF").size(), QSize(200, 120));
    // One colour: LZW makes it a fraction of the 96,000 bytes of raw pixels.
    EXPECT_LT(tiff.size(), 20'000);

    // Data that does not decode costs the item only its TIFF copy; the file's URL and the bytes
    // offered as PNG are still there.
    const auto notAnImage = Store::pasteboardItem(*file, "not a png");
    EXPECT_EQ(notAnImage.types(), (QStringList{ClipboardType::uriList, ClipboardType::png}));
}

#include "DesktopTools.h"
#include "TestSupport.h"
#include "TextImage.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The application as a person and a script use it on an X11 desktop: global hot keys pressed
// through XTest, the clipboard read with xclip, the automation service called over D-Bus.

namespace {

using namespace zentrope::testing;
using zentrope::testing::waitUntil;
using namespace std::chrono_literals;

const QString serviceName = QStringLiteral(ZENTROPE_BUNDLE_ID);
const QString objectPath = QStringLiteral("/com/zentrope/app");
const QString interfaceName = QStringLiteral("com.zentrope.app.Automation");

class DesktopCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        ASSERT_TRUE(home.isValid());
        captures = home.filePath("cache/" ZENTROPE_BUNDLE_ID "/captures");
        display = displaySize();
        ASSERT_TRUE(display.isValid());
        // Nothing of an earlier test on the clipboard.
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    }

    void TearDown() override {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    // Starts the program with the test's home and waits until its event loop answers.
    void start() {
        process = zentrope::testing::startZentrope(home);
        ASSERT_TRUE(process);
        ASSERT_TRUE(waitUntilAnswering());
    }

    void terminate() {
        zentrope::testing::signalProcess(*process, SIGTERM);
        ASSERT_TRUE(process->waitForFinished(20000));
        EXPECT_EQ(process->exitCode(), 0);
    }

    // Starts the program in a mount namespace of its own, after the shell command that mounts
    // what it finds there; false when no such namespace can be made here.
    bool startWithOwnMounts(const QString& mount) {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0) return false;
        EXPECT_TRUE(QDir().mkpath(home.filePath("cache")));
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(freshSession(home));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                   mount + QStringLiteral(" && exec \"$0\""), QStringLiteral(ZENTROPE_PROGRAM)});
        EXPECT_TRUE(process->waitForStarted(10000));
        EXPECT_TRUE(waitUntilAnswering());
        return true;
    }

    // Waits until the staged pair holds a capture of the size (it is written in the background,
    // after the clipboard is offered).
    bool awaitStaged(QSize size) {
        return waitUntil(
            [&] {
                return QFile::exists(captures + "/active-scale") &&
                       QImage(captures + "/active.png", "PNG").size() == size;
            },
            20s);
    }

    QTemporaryDir home;
    QString captures;
    QSize display;
    std::unique_ptr<QProcess> process;
};

TEST_F(DesktopCapture, HotKeysCaptureTheDisplayAndAnAreaToTheClipboardAndStageThem) {
    start();
    xdotool({"key", "ctrl+alt+1"});
    const QImage full = awaitClipboardImage([&](const QImage& image) { return image.size() == display; });
    EXPECT_EQ(full.size(), display);
    EXPECT_EQ(clipboardTargets(), QStringList{"image/png"});
    ASSERT_TRUE(awaitStaged(display));
    for (const char* name : {"active.png", "active-scale"}) {
        const QFileInfo staged(captures + "/" + name);
        ASSERT_TRUE(staged.exists()) << name;
        EXPECT_EQ(staged.permissions() & 0x0077, 0) << name;
    }

    xdotool({"key", "ctrl+alt+2"});
    // The display capture opened the editor, which reads text for a while; the overlay may come
    // up late, so the drag waits for it.
    ASSERT_TRUE(waitUntil([&] { return processCoversDisplay(process->processId()); }, 20s));
    spinEventLoop(300ms);
    xdotool({"mousemove", "200", "200", "mousedown", "1"});
    for (int step = 1; step <= 5; ++step)
        xdotool({"mousemove", QString::number(200 + step * 40), QString::number(200 + step * 30)});
    xdotool({"mouseup", "1"});
    const QImage area = awaitClipboardImage([&](const QImage& image) { return image.size() != display; });
    EXPECT_EQ(area.size(), QSize(200, 150));
    ASSERT_TRUE(awaitStaged(QSize(200, 150)));
    QFile staged(captures + "/active.png");
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(QImage::fromData(staged.readAll(), "PNG").size(), QSize(200, 150));

    terminate();
    EXPECT_FALSE(QFile::exists(captures + "/active.png"));
    EXPECT_FALSE(QFile::exists(captures + "/active-scale"));
}

TEST_F(DesktopCapture, TakeScreenshotOverDBusAnswersWithThePNGAndRefusesASecondCaller) {
    start();
    QDBusInterface automation(serviceName, objectPath, interfaceName);
    automation.setTimeout(60000);
    const QDBusMessage reply = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 2);
    EXPECT_EQ(QImage::fromData(reply.arguments()[0].toByteArray(), "PNG").size(), display);
    EXPECT_TRUE(reply.arguments()[1].toString().endsWith(".png"));

    // An area request waits for its selection; a second caller meanwhile is busy.
    QDBusPendingCall waiting = automation.asyncCall("TakeScreenshot", QStringLiteral("area"));
    ASSERT_TRUE(waitUntil([&] { return processCoversDisplay(process->processId()); }, 20s));
    const QDBusMessage busy = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
    EXPECT_EQ(busy.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(busy.errorName(), QStringLiteral("com.zentrope.app.Error"));
    EXPECT_EQ(busy.errorMessage(), QStringLiteral("Zentrope is already taking a capture. Try again when it finishes."));
    EXPECT_FALSE(waiting.isFinished());

    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return waiting.isFinished(); }, 20s));
    EXPECT_TRUE(waiting.isError());
    EXPECT_EQ(waiting.error().message(), QStringLiteral("The capture was cancelled."));
    terminate();
}

// In a home whose caches cannot be written, a caller hears the file system's own reason, and the
// capture or image it asked for shows nowhere and is not copied.
TEST_F(DesktopCapture, AReadOnlyCachesFolderIsNamedAndNothingShows) {
    // Its caches folder is read-only.
    if (!startWithOwnMounts(QStringLiteral("mount -t tmpfs -o ro tmpfs \"$XDG_CACHE_HOME\"")))
        GTEST_SKIP() << "no private mount namespace can be made here";
    ASSERT_FALSE(HasFailure());
    // What shows before (a notice of a missing tray, say) is all that shows after.
    spinEventLoop(1s);
    const QSet<QString> before = visibleWindows(process->processId());
    const QString readOnly =
        QStringLiteral("Zentrope could not save the image to its captures folder: the file system is read-only.");

    QDBusInterface automation(serviceName, objectPath, interfaceName);
    automation.setTimeout(60000);
    const QDBusMessage screenshot = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
    EXPECT_EQ(screenshot.errorMessage(), readOnly);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QDBusMessage opened = automation.call("OpenInEditor", pngBytes(image));
    EXPECT_EQ(opened.errorMessage(), readOnly);
    // Both answers came after the surfaces would have opened; a turn more for a late one.
    spinEventLoop(1s);
    EXPECT_EQ(visibleWindows(process->processId()), before) << describeDesktop();
    EXPECT_FALSE(clipboardTargets().contains("image/png")) << clipboardTargets().join(' ').toStdString();
    terminate();
}

// On a full disk a new capture is refused with the reason, and the capture staged before it
// stays whole in the captures folder, scale and all.
TEST_F(DesktopCapture, AFullDiskKeepsThePreviousCapture) {
    // A small disk of its own for its caches.
    if (!startWithOwnMounts(QStringLiteral("mount -t tmpfs -o size=32m,mode=0700 tmpfs \"$XDG_CACHE_HOME\"")))
        GTEST_SKIP() << "no private mount namespace can be made here";
    ASSERT_FALSE(HasFailure());
    // That disk as the program sees it.
    const QString inside = QStringLiteral("/proc/%1/root").arg(process->processId());
    const auto contents = [&](const QString& path) {
        QFile file(inside + path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    QDBusInterface automation(serviceName, objectPath, interfaceName);
    automation.setTimeout(60000);
    const QDBusMessage first = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    const QByteArray staged = contents(captures + "/active.png");
    const QByteArray scale = contents(captures + "/active-scale");
    EXPECT_EQ(staged, first.arguments().value(0).toByteArray());
    ASSERT_FALSE(scale.isEmpty());

    // Filled to the last page, then one page freed: room for a scale, none for an image.
    QFile filler(inside + home.filePath("cache/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1 << 20, 'x');
    while (filler.write(block) == block.size()) {}
    filler.close();
    const qint64 full = filler.size();
    ASSERT_GT(full, 0);
    ASSERT_TRUE(filler.resize(full % 4096 != 0 ? full / 4096 * 4096 : full - 4096));

    const QDBusMessage second = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
    EXPECT_EQ(second.errorMessage(), QStringLiteral("Zentrope could not save the image to its captures folder: the disk is full."));
    EXPECT_EQ(contents(captures + "/active.png"), staged);
    EXPECT_EQ(contents(captures + "/active-scale"), scale);
    EXPECT_EQ(QDir(inside + captures).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("active-scale"), QStringLiteral("active.png")}));
    terminate();
}

// libdbus stops reading after about 63 MiB of received calls unless told otherwise: a call of
// that size is answered, and so is every call after it, the single-instance Reopen included.
TEST_F(DesktopCapture, AVeryLargeCallLeavesTheApplicationListening) {
    start();
    QDBusInterface automation(serviceName, objectPath, interfaceName);
    automation.setTimeout(60000);
    const QDBusMessage large = automation.call("ExtractText", QByteArray(67'108'000, 'x'));
    EXPECT_EQ(large.errorName(), QStringLiteral("com.zentrope.app.Error"));
    EXPECT_EQ(automation.call("Reopen").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(automation.call("OpenInEditor", QByteArray("not an image")).errorName(), QStringLiteral("com.zentrope.app.Error"));
    terminate();
}

TEST_F(DesktopCapture, AStagedCaptureSurvivesACrashForADay) {
    start();
    xdotool({"key", "ctrl+alt+1"});
    awaitClipboardImage([&](const QImage& image) { return image.size() == display; });
    const QString staged = captures + "/active.png";
    ASSERT_TRUE(awaitStaged(display));
    process->kill();
    process->waitForFinished(10000);

    // A relaunch within 24 hours keeps it as the current capture.
    start();
    EXPECT_TRUE(QFile::exists(staged));
    process->kill();
    process->waitForFinished(10000);

    // One older than that is dropped at launch.
    QFile file(staged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-25 * 3600), QFileDevice::FileModificationTime));
    file.close();
    start();
    EXPECT_FALSE(QFile::exists(staged));
    terminate();
}

TEST_F(DesktopCapture, ASecondLaunchLeavesTheRunningOne) {
    start();
    std::unique_ptr<QProcess> second = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(process->state(), QProcess::Running);
    terminate();
}

} // namespace

#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// Recording as a person does it: the hot key, a drag with the pointer, the hot key again, the
// review window's Copy, and the session ending while a recording runs.

namespace {

using zentrope::testing::processCoversDisplay;
using zentrope::testing::run;
using zentrope::testing::spinEventLoop;
using zentrope::testing::waitUntil;
using namespace std::chrono_literals;

class ScreenRecording : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        ASSERT_TRUE(home.isValid());
        captures = home.filePath("cache/" ZENTROPE_BUNDLE_ID "/captures");
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});

        process = std::make_unique<QProcess>();
        QProcessEnvironment environment = zentrope::testing::freshSession(home);
        // The indicator's ticks are debug lines of the recording category.
        environment.insert("QT_LOGGING_RULES", ZENTROPE_BUNDLE_ID ".recording.debug=true");
        process->setProcessEnvironment(environment);
        process->setReadChannel(QProcess::StandardError);
        process->start(QStringLiteral(ZENTROPE_PROGRAM), {});
        ASSERT_TRUE(process->waitForStarted(10000));
        ASSERT_TRUE(zentrope::testing::waitUntilAnswering());
    }

    void TearDown() override {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    // Presses the recording hot key and drags an area.
    void startRecording() {
        run("xdotool", {"key", "ctrl+alt+6"});
        // The area overlay first takes a still of the display; the drag waits until it covers
        // the screen, however long that takes on a loaded machine.
        ASSERT_TRUE(waitUntil([&] { return processCoversDisplay(process->processId()); }, 20s));
        run("xdotool", {"mousemove", "200", "200", "mousedown", "1"});
        for (int step = 1; step <= 5; ++step)
            run("xdotool", {"mousemove", QString::number(200 + step * 40), QString::number(200 + step * 30)});
        run("xdotool", {"mouseup", "1"});
    }

    bool logShows(const QByteArray& text) {
        return waitUntil(
            [&] {
                log += process->readAllStandardError();
                return log.contains(text);
            },
            20s);
    }

    QStringList recordings() const {
        return QDir(captures).entryList({"*.mp4"}, QDir::Files, QDir::Time);
    }

    QTemporaryDir home;
    QString captures;
    std::unique_ptr<QProcess> process;
    QByteArray log;
};

TEST_F(ScreenRecording, hotKeyDragAndHotKeyOpenTheReviewWindowWhoseCopyPutsTheVideoOnTheClipboard) {
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:01\""));
    ASSERT_TRUE(logShows("indicator \" 0:02\""));
    run("xdotool", {"key", "ctrl+alt+6"});
    QByteArray window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = run("xdotool", {"search", "--onlyvisible", "--name", "^Screen Recording$"}).trimmed();
            return !window.isEmpty();
        },
        20s));
    ASSERT_EQ(recordings().size(), 1);

    run("xdotool", {"windowactivate", "--sync", QString::fromLatin1(window.split('\n').first())});
    spinEventLoop(300ms);
    run("xdotool", {"key", "ctrl+c"});
    QByteArray uris;
    ASSERT_TRUE(waitUntil(
        [&] {
            uris = run("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-o"});
            return uris.contains(".mp4");
        },
        20s));
    EXPECT_TRUE(uris.startsWith("file://" + QFile::encodeName(captures)));
}

TEST_F(ScreenRecording, theSessionEndingDuringARecordingFinishesTheFileFirst) {
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:01\""));
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 1);
    const QByteArray duration = run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                                   "default=noprint_wrappers=1:nokey=1", captures + "/" + files.first()});
    EXPECT_GT(duration.trimmed().toDouble(), 0.9);
}

} // namespace

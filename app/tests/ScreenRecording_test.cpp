#include "DesktopTools.h"
#include "TestSupport.h"
#include "VideoTestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// Recording as a person does it: the hot key, a drag with the pointer, the hot key again, the
// review window's Copy, Preferences left open over the area, a click on the indicator, and the
// session ending while a recording runs.

namespace {

using zentrope::testing::processCoversDisplay;
using zentrope::testing::windowGeometry;
using zentrope::testing::windowNamed;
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
        // The status icon, and with it the indicator, needs a tray.
        tray = std::make_unique<QProcess>();
        if (!zentrope::testing::startTray(*tray)) tray.reset();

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
        for (QProcess* helper : {tray.get(), compositor.get(), surface.get()}) {
            if (!helper) continue;
            helper->terminate();
            helper->waitForFinished(5000);
        }
        run("xsetroot", {"-solid", "black"});
    }

    // The review window, once it shows.
    QString awaitReviewWindow() {
        QString window;
        waitUntil([&] { return !(window = windowNamed("Screen Recording")).isEmpty(); }, 20s);
        return window;
    }

    // The status menu while it shows: a window of the program straight under the root, as no
    // managed window is, named Zentrope and far larger than the icon both ways (the recording's
    // outline is as tall, but thin).
    bool menuShows() const {
        const QByteArray windows =
            run("xdotool", {"search", "--onlyvisible", "--maxdepth", "1", "--pid", QString::number(process->processId())});
        for (const QByteArray& line : windows.split('\n')) {
            const QString window = QString::fromLatin1(line.trimmed());
            const QRect geometry = window.isEmpty() ? QRect() : windowGeometry(window);
            if (geometry.height() > 100 && geometry.width() > 100 &&
                run("xdotool", {"getwindowname", window}).trimmed() == "Zentrope")
                return true;
        }
        return false;
    }

    // Whether a compositing manager paints the screen now: it paints the white desktop grey,
    // here at the bottom right, where no test window lies.
    static bool compositorPaints() {
        const QRect corner(QPoint(zentrope::testing::displaySize().width(), zentrope::testing::displaySize().height()) -
                               QPoint(20, 20),
                           QSize(10, 10));
        return waitUntil([&] { return pixelsBelowWhite(corner) == corner.width() * corner.height(); }, 10s);
    }

    // How many pixels of the display's area are not white.
    static int pixelsBelowWhite(const QRect& area) {
        const QImage shown =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qGray(shown.pixel(x, y)) < 250) ++count;
        return count;
    }

    // Opens Preferences from the tray menu, where it is the third item from the end; empty when
    // the menu or Preferences did not open.
    QString openPreferences() {
        if (!zentrope::testing::openTrayMenu(process->processId())) return {};
        run("xdotool", {"key", "Up", "Up", "Up", "Return"});
        QString preferences;
        waitUntil([&] { return !(preferences = windowNamed("Zentrope Preferences")).isEmpty(); }, 10s);
        return preferences;
    }

    // Presses the recording hot key and drags an area from its top left, in five steps.
    void startRecording(QPoint from = {200, 200}, QPoint step = {40, 30}) {
        run("xdotool", {"key", "ctrl+alt+6"});
        // The area overlay first takes a still of the display; the drag waits until it covers
        // the screen, however long that takes on a loaded machine.
        ASSERT_TRUE(waitUntil([&] { return processCoversDisplay(process->processId()); }, 20s));
        run("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int i = 1; i <= 5; ++i)
            run("xdotool", {"mousemove", QString::number(from.x() + i * step.x()), QString::number(from.y() + i * step.y())});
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
    std::unique_ptr<QProcess> tray;
    std::unique_ptr<QProcess> compositor;
    std::unique_ptr<QProcess> surface;
    QByteArray log;
};

// Every frame of the recording is white but for the pointer: nothing of ours is in any. Frames
// are read at the size divided by `shrink` (half size is enough to see a window and light enough
// for long recordings), and up to `pointerPixels` may be the pointer.
void expectOnlyWhiteInEveryFrame(const QString& file, int shrink, int pointerPixels) {
    const QSize size(zentrope::platform::testing::probe(file, "width").toInt() / shrink,
                     zentrope::platform::testing::probe(file, "height").toInt() / shrink);
    const std::vector<QImage> frames = zentrope::platform::testing::decodedPictures(file, size);
    ASSERT_GE(frames.size(), 1u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        double brightness = 0;
        int marked = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int grey = qGray(frames[i].pixel(x, y));
                brightness += grey / 255.0;
                if (grey < 200) ++marked;
            }
        }
        brightness /= double(size.width()) * size.height();
        EXPECT_GT(brightness, 0.97) << "frame " << i;
        EXPECT_LT(marked, pointerPixels) << "frame " << i;
    }
}

// FFmpeg and Qt Multimedia are mapped by the recording and its review window, not before.
TEST_F(ScreenRecording, hotKeyDragAndHotKeyOpenTheReviewWindowWhoseCopyPutsTheVideoOnTheClipboard) {
    const QStringList videoLibraries{"/lib/zentrope/plugins/video.so", "libavcodec.so",
                                     "/lib/zentrope/plugins/video-player.so", "libQt6Multimedia.so"};
    const QString idle = zentrope::testing::mappedFiles(process->processId());
    for (const QString& library : videoLibraries) EXPECT_FALSE(idle.contains(library)) << library.toStdString();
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
    const QString reviewing = zentrope::testing::mappedFiles(process->processId());
    for (const QString& library : videoLibraries) EXPECT_TRUE(reviewing.contains(library)) << library.toStdString();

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

    // The session ends with the review window open: its video view goes before the application.
    zentrope::testing::signalProcess(*process, SIGTERM);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    // What it said on its way out (the leak checker's report) tells why it did not end well.
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
}

// Preferences, moved by the person over the area of a white xterm, are in no frame, with and
// without a compositing manager that draws shadows; neither is the recording's outline nor any
// shadow of it. Afterwards Preferences are where the person left them.
TEST_F(ScreenRecording, preferencesOverTheAreaAreInNoFrameAndStayWhereTheyWere) {
    run("xsetroot", {"-solid", "white"});
    // A compositing manager paints the desktop grey: the white is another program's window.
    surface = std::make_unique<QProcess>();
    surface->start("xterm", {"-bg", "white", "-fg", "white", "-geometry", "130x50+200+150", "-title", "White"});
    if (!surface->waitForStarted(5000)) GTEST_SKIP() << "xterm is not installed";
    ASSERT_TRUE(waitUntil([] { return !windowNamed("White").isEmpty(); }, 10s));
    if (!tray) GTEST_SKIP() << "needs trayer to open Preferences";
    // With a tray, a menu or Preferences that do not open are a failure of the program.
    const QString preferences = openPreferences();
    ASSERT_FALSE(preferences.isEmpty()) << "the tray menu or Preferences did not open\n"
                                        << zentrope::testing::describeDesktop();
    // Open Preferences put the application in the taskbar, which happens up to a second after its
    // last change of presence: the state the recording must leave alone is that one.
    ASSERT_TRUE(waitUntil([&] {
        return !zentrope::testing::property(preferences, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR");
    }, 5s)) << "Preferences stayed out of the taskbar";
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "under xcompmgr -c" : "without a compositing manager");
        if (composited) {
            compositor = std::make_unique<QProcess>();
            compositor->start("xcompmgr", {"-c"});
            if (!compositor->waitForStarted(5000)) GTEST_SKIP() << "xcompmgr is not installed";
            ASSERT_TRUE(compositorPaints()) << "xcompmgr never painted the desktop";
        }
        run("xdotool", {"windowmove", "--sync", preferences, "300", "250"});
        spinEventLoop(500ms);
        const QRect placed = windowGeometry(preferences);
        const QByteArray state = zentrope::testing::property(preferences, "_NET_WM_STATE");
        const int before = recordings().size();
        log += process->readAllStandardError();
        log.clear();

        // From (250, 200) to (850, 700): Preferences lie inside.
        startRecording({250, 200}, {120, 100});
        run("xdotool", {"mousemove", "1500", "900"});
        ASSERT_TRUE(logShows("indicator \" 0:02\""));
        run("xdotool", {"key", "ctrl+alt+6"});
        const QString review = awaitReviewWindow();
        ASSERT_FALSE(review.isEmpty());
        ASSERT_EQ(recordings().size(), before + 1);
        EXPECT_EQ(windowGeometry(preferences), placed);
        EXPECT_EQ(zentrope::testing::property(preferences, "_NET_WM_STATE").toStdString(), state.toStdString());

        // The pointer as the drag left it at the corner at most.
        expectOnlyWhiteInEveryFrame(captures + "/" + recordings().first(), 1, 400);
        run("xdotool", {"windowactivate", "--sync", review});
        run("xdotool", {"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Screen Recording").isEmpty(); }, 10s));
        // Preferences show again on the white desktop, opaque.
        EXPECT_TRUE(waitUntil([&] { return pixelsBelowWhite(placed) > placed.width() * placed.height() / 5; }, 5s));
    }
}

// Windows of ours opened while a recording runs stay for the person to use and are in no frame,
// with and without a compositing manager: the status menu opened with a right click and closed
// with Escape, Preferences opened from it, moved into the area and closed again. A left click on
// the indicator then stops the recording, as it always does.
TEST_F(ScreenRecording, windowsOpenedDuringTheRecordingAreInNoFrameAndEscapeClosesTheMenu) {
    if (!tray) GTEST_SKIP() << "trayer is not installed";
    run("xsetroot", {"-solid", "white"});
    // A compositing manager paints the desktop grey: the white is another program's window,
    // under the tray at the top right, where the menu opens.
    surface = std::make_unique<QProcess>();
    surface->start("xterm", {"-bg", "white", "-fg", "white", "-geometry", "150x70+1000+40", "-title", "White"});
    if (!surface->waitForStarted(5000)) GTEST_SKIP() << "xterm is not installed";
    ASSERT_TRUE(waitUntil([] { return !windowNamed("White").isEmpty(); }, 10s));
    const QString icon = QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).split('\n').value(0).trimmed());
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "under xcompmgr -c" : "without a compositing manager");
        if (composited) {
            compositor = std::make_unique<QProcess>();
            compositor->start("xcompmgr", {"-c"});
            if (!compositor->waitForStarted(5000)) GTEST_SKIP() << "xcompmgr is not installed";
            ASSERT_TRUE(compositorPaints()) << "xcompmgr never painted the desktop";
        }
        const int before = recordings().size();
        log += process->readAllStandardError();
        log.clear();
        // From (1240, 60) to (1880, 610): where the menu opens, below the tray.
        startRecording({1240, 60}, {128, 110});
        run("xdotool", {"mousemove", "1500", "900"});
        ASSERT_TRUE(logShows("indicator \" 0:01\""));

        ASSERT_TRUE(zentrope::testing::openTrayMenu(process->processId()));
        ASSERT_TRUE(menuShows());
        spinEventLoop(300ms);
        run("xdotool", {"key", "Escape"});
        EXPECT_TRUE(waitUntil([&] { return !menuShows(); }, 5s));

        const QString preferences = openPreferences();
        ASSERT_FALSE(preferences.isEmpty());
        run("xdotool", {"windowmove", "--sync", preferences, "1300", "120"});
        spinEventLoop(500ms);
        // The person sees Preferences where they put them.
        EXPECT_GT(pixelsBelowWhite(windowGeometry(preferences)), windowGeometry(preferences).width() * windowGeometry(preferences).height() / 5);
        run("xdotool", {"windowactivate", "--sync", preferences});
        run("xdotool", {"key", "alt+F4"});
        EXPECT_TRUE(waitUntil([&] { return windowNamed("Zentrope Preferences").isEmpty(); }, 10s));

        const QPoint centre = windowGeometry(icon).center();
        run("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        const QString review = awaitReviewWindow();
        ASSERT_FALSE(review.isEmpty());
        EXPECT_FALSE(menuShows());
        ASSERT_EQ(recordings().size(), before + 1);
        expectOnlyWhiteInEveryFrame(captures + "/" + recordings().first(), 2, 150);
        run("xdotool", {"windowactivate", "--sync", review});
        run("xdotool", {"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Screen Recording").isEmpty(); }, 10s));
    }
}

// A left click on the indicator stops the recording and opens no menu, which would end up in
// the last frames.
TEST_F(ScreenRecording, aLeftClickOnTheIndicatorStopsWithoutOpeningTheMenu) {
    if (!tray) GTEST_SKIP() << "needs trayer";
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:01\""));
    const QString icon = QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).split('\n').value(0).trimmed());
    const QPoint centre = windowGeometry(icon).center();
    run("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    ASSERT_FALSE(awaitReviewWindow().isEmpty());
    EXPECT_FALSE(waitUntil([&] { return menuShows(); }, 2s));
}

// A recording whose process is killed keeps what it had written, and that plays.
TEST_F(ScreenRecording, aKilledRecordingLeavesAVideoThatPlays) {
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:01\""));
    // The pointer moving over the area gives frames.
    for (int step = 0; step < 60; ++step) {
        run("xdotool", {"mousemove", QString::number(250 + step % 10 * 10), QString::number(250 + step % 7 * 10)});
        spinEventLoop(50ms);
    }
    zentrope::testing::signalProcess(*process, SIGKILL);
    ASSERT_TRUE(process->waitForFinished(20000));
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 1);
    const QString file = captures + "/" + files.first();
    EXPECT_GE(zentrope::platform::testing::probe(file, "nb_read_frames", true).toInt(), 20);
    EXPECT_GT(zentrope::platform::testing::probeDuration(file), 1.0);
}

// Still content gives no new frames after the first; a recording killed then keeps them all the
// same: what was on the screen up to about a second before.
TEST_F(ScreenRecording, aKilledStillRecordingKeepsWhatWasOnTheScreen) {
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:04\""));
    zentrope::testing::signalProcess(*process, SIGKILL);
    ASSERT_TRUE(process->waitForFinished(20000));
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 1);
    const QString file = captures + "/" + files.first();
    EXPECT_GE(zentrope::platform::testing::probe(file, "nb_read_frames", true).toInt(), 2);
    EXPECT_GT(zentrope::platform::testing::probeDuration(file), 1.5);
}

TEST_F(ScreenRecording, theSessionEndingDuringARecordingFinishesTheFileFirst) {
    startRecording();
    ASSERT_TRUE(logShows("indicator \" 0:01\""));
    zentrope::testing::signalProcess(*process, SIGTERM);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 1);
    const QByteArray duration = run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                                   "default=noprint_wrappers=1:nokey=1", captures + "/" + files.first()});
    EXPECT_GT(duration.trimmed().toDouble(), 0.9);
}

} // namespace

#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

// The Handoff Board as a person meets it: started from the tray menu over the current capture,
// it collects the next captures above every other window and leaves as one image or a guide.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

class HandoffBoard : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28"});
        if (!tray.waitForStarted(5000)) GTEST_SKIP() << "trayer is not installed";
    }
    void TearDown() override {
        stop();
        tray.terminate();
        tray.waitForFinished();
    }

    void start(const QProcessEnvironment& environment = {}) {
        process = startZentrope(home, environment, QProcess::ForwardedOutputChannel);
        ASSERT_TRUE(process);
        log = std::make_unique<ProgramLog>(*process);
        ASSERT_TRUE(waitUntilAnswering());
    }
    void stop() {
        if (!process || process->state() == QProcess::NotRunning) return;
        process->kill();
        process->waitForFinished(10000);
        std::cerr << process->readAllStandardError().constData();
    }

    // The tray's More Captures ▸ Start Handoff Board; the board's window once it shows.
    // A menu takes keys only once it holds the keyboard, which has no outward sign: keys that come
    // sooner are lost, so the menu is closed and opened again until the board shows.
    QString startBoard() {
        QString board;
        for (int attempt = 0; attempt < 3 && board.isEmpty(); ++attempt) {
            if (!openTrayMenu(process->processId())) return {};
            // From the bottom: Quit, Report a Bug, Preferences, After Capture, Open and Compose, More Captures.
            xdotool({"key", "Up", "Up", "Up", "Up", "Up", "Up", "Right", "Down", "Return"});
            if (!waitUntil([&] { return !(board = windowNamed("Handoff Board")).isEmpty(); }, 5s))
                xdotool({"key", "Escape", "Escape"});
        }
        return board;
    }

    // Presses the board's key until its save dialog shows: the key does nothing until the second
    // card is in, which has no outward sign. A press is only made while the board has the focus.
    bool openDialog(const QString& board, const QString& key) {
        return waitUntil([&] {
            if (!windowNamed("Save As").isEmpty()) return true;
            xdotool({"windowactivate", board});
            if (!waitUntil([&] { return activeWindow() == board; }, 2s)) return false;
            xdotool({"key", key});
            return waitUntil([] { return !windowNamed("Save As").isEmpty(); }, 2s);
        }, 20s);
    }
    // Types the path into the open dialog's name field and confirms it.
    void confirmName(const QString& path) {
        if (const QString dialog = windowNamed("Save As"); !dialog.isEmpty()) xdotool({"windowactivate", "--sync", dialog});
        spinEventLoop(300ms);
        xdotool({"key", "ctrl+a"});
        xdotool({"type", path});
        xdotool({"key", "Return"});
    }

    // A name ending in ".html" writes the web page whatever the format pop-up shows; its two
    // images are the captures, and the format and folder are remembered.
    void expectWebPageExport(const QString& board, const QString& folder, const QTemporaryDir& session) {
        ASSERT_TRUE(openDialog(board, "ctrl+e")) << describeDesktop();
        confirmName(folder + "/Setup.html");
        const QString page = folder + "/Setup.html";
        // Read once it is whole: the page can be seen while it is still being written.
        QByteArray html;
        EXPECT_TRUE(waitUntil([&] {
            QFile file(page);
            html = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return html.endsWith("</html>\n");
        }, 10s));
        const QByteArray marker = "data:image/png;base64,";
        int images = 0;
        for (qsizetype at = html.indexOf(marker); at >= 0; at = html.indexOf(marker, at + 1)) {
            const qsizetype start = at + marker.size();
            const QImage image = QImage::fromData(QByteArray::fromBase64(html.mid(start, html.indexOf('"', start) - start)), "PNG");
            EXPECT_EQ(image.size(), QSize(400, 300));
            ++images;
        }
        EXPECT_EQ(images, 2);
        // The settings file is written a moment after the choice.
        QJsonObject settings;
        waitUntil([&] {
            QFile defaults(session.filePath("config/" ZENTROPE_BUNDLE_ID "/defaults.json"));
            settings = defaults.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(defaults.readAll()).object() : QJsonObject();
            return settings["zentrope.stepGuide.format"].toString() == "html";
        }, 10s);
        EXPECT_EQ(settings["zentrope.stepGuide.format"].toString(), "html");
        EXPECT_EQ(settings["zentrope.savedOutputFolder"].toString(), folder);
    }

    void awaitDelivery(int count) { log->awaitDelivery(count); }

    QTemporaryDir home;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<ProgramLog> log;
    QProcess tray;
};

TEST_F(HandoffBoard, collectsTheNextCapturesAboveOtherWindowsAndCopiesOneNumberedImage) {
    start();
    dragArea(*process);
    ASSERT_TRUE(waitUntil([] { return !windowNamed("Preview").isEmpty(); }, 20s));
    const QString board = startBoard();
    ASSERT_FALSE(board.isEmpty());
    EXPECT_EQ(windowGeometry(board).size(), QSize(720, 680));
    EXPECT_TRUE(property(board, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    // The taskbar entry comes with the application's presence, which changes a moment after the
    // window shows.
    EXPECT_TRUE(waitUntil([&] { return !property(board, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"); }, 10s));
    EXPECT_TRUE(property(board, "_NET_WM_DESKTOP").contains("4294967295"));

    // While it collects, captures become cards: no preview, and the clipboard keeps its text.
    run("xclip", {"-selection", "clipboard", "-i", "/etc/hostname"});
    const QByteArray text = run("xclip", {"-selection", "clipboard", "-o"});
    for (int capture = 2; capture <= 3; ++capture) {
        dragArea(*process);
        awaitDelivery(capture);
        EXPECT_TRUE(waitUntil([] { return windowNamed("Preview").isEmpty(); }, 5s));
        EXPECT_EQ(windowNamed("Handoff Board"), board) << "the board stays on the screen across the grab";
    }
    EXPECT_EQ(run("xclip", {"-selection", "clipboard", "-o"}), text);

    xdotool({"windowactivate", "--sync", board});
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(waitUntil([] { return clipboardTargets() == QStringList{"image/png"}; }, 10s)) << clipboardTargets().join(' ').toStdString();
    const QImage image = clipboardImage();
    // Three cards of 420 between margins of 96 and gaps of 32.
    EXPECT_EQ(image.size(), QSize(1440, 1420));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(240, 240, 240));
    EXPECT_TRUE(waitUntil([] { return windowNamed("Handoff Board").isEmpty(); }, 10s));
}

// The guide's PDF pages are Letter where the measurement locale is US, A4 elsewhere.
TEST_F(HandoffBoard, exportsAGuideWhosePagesFollowTheMeasurementLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "612 x 792 pts"},
        {"de_DE.UTF-8", "595 x 842 pts"},
        {"en_GB.UTF-8", "595 x 842 pts"},
    };
    for (const auto& [locale, pageSize] : cases) {
        SCOPED_TRACE(locale);
        // A session of its own for each: the tray menu is walked by keys, and keys lost before the
        // menu held the keyboard can choose another item, such as where new captures open, which
        // a later start in the same session would keep.
        const QTemporaryDir session;
        QProcessEnvironment environment = freshSession(session);
        environment.remove("LC_ALL");
        environment.insert("LC_MEASUREMENT", locale);
        start(environment);
        dragArea(*process);
        ASSERT_TRUE(waitUntil([] { return !windowNamed("Preview").isEmpty(); }, 20s)) << describeDesktop();
        const QString board = startBoard();
        ASSERT_FALSE(board.isEmpty());
        dragArea(*process);
        awaitDelivery(2);

        const QString folder = session.filePath(QString::fromLatin1(locale));
        QDir().mkpath(folder);
        ASSERT_TRUE(openDialog(board, "ctrl+e")) << describeDesktop();
        confirmName(folder + "/Setup");
        const QString pdf = folder + "/Setup.pdf";
        QMap<QByteArray, QByteArray> info;
        ASSERT_TRUE(waitUntil([&] {
            info.clear();
            for (const QByteArray& line : run("pdfinfo", {pdf}).split('\n'))
                if (const qsizetype colon = line.indexOf(':'); colon > 0) info[line.left(colon)] = line.mid(colon + 1).trimmed();
            return info.contains("Page size");
        }, 10s));
        EXPECT_EQ(info["Title"], "Setup");
        EXPECT_EQ(info["Creator"], "Zentrope");
        EXPECT_TRUE(info["Page size"].startsWith(pageSize)) << info["Page size"].constData();
        if (locale == std::end(cases)[-1].first) expectWebPageExport(board, folder, session);
        stop();
    }
}

// Away while another application is used, back with the next capture; saved under the name
// actually written; closed by a second Esc after the first ended a caption edit.
TEST_F(HandoffBoard, leavesForAnotherApplicationSavesAPNGAndClosesOnTheSecondEsc) {
    start();
    dragArea(*process);
    ASSERT_TRUE(waitUntil([] { return !windowNamed("Preview").isEmpty(); }, 20s));
    const QString board = startBoard();
    ASSERT_FALSE(board.isEmpty());

    QProcess other;
    other.start("xmessage", {"-geometry", "+40+40", "another application"});
    ASSERT_TRUE(waitUntil([] { return windowNamed("Handoff Board").isEmpty(); }, 10s)) << "minimised";
    dragArea(*process);
    ASSERT_TRUE(waitUntil([&] { return windowNamed("Handoff Board") == board; }, 20s)) << "back with the capture";
    EXPECT_TRUE(windowNamed("Preview").isEmpty());
    other.kill();
    other.waitForFinished();

    const QString folder = home.filePath("boards");
    QDir().mkpath(folder);
    ASSERT_TRUE(openDialog(board, "ctrl+s")) << describeDesktop();
    confirmName(folder + "/board.jpg");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + "/board.png"); }, 10s));
    EXPECT_FALSE(QFile::exists(folder + "/board.jpg"));
    EXPECT_EQ(QImage(folder + "/board.png").width(), 1440);
    // The same name again: the dialog asks about board.png before replacing it.
    ASSERT_TRUE(openDialog(board, "ctrl+s")) << describeDesktop();
    confirmName(folder + "/board.jpg");
    EXPECT_TRUE(waitUntil([] {
        return run("xdotool", {"search", "--onlyvisible", "--name", "^Save As$"}).trimmed().split('\n').size() == 2;
    }, 10s)) << "the overwrite question";
    xdotool({"key", "Escape"});
    spinEventLoop(300ms);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return windowNamed("Save As").isEmpty(); }, 10s));

    // A caption typed into the first card: Esc ends the edit, a second Esc closes the board.
    xdotool({"mousemove", "--window", board, "485", "130", "click", "1"});
    xdotool({"type", "note"});
    xdotool({"key", "Escape"});
    spinEventLoop(500ms);
    EXPECT_EQ(windowNamed("Handoff Board"), board);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([] { return windowNamed("Handoff Board").isEmpty(); }, 10s));
    dragArea(*process);
    EXPECT_TRUE(waitUntil([] { return !windowNamed("Preview").isEmpty(); }, 20s)) << "no longer collecting";
}

} // namespace

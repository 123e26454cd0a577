#include "DesktopTools.h"
#include "TestSupport.h"
#include "TextImage.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What lay under Zentrope's own windows is in every full-display capture as its program drew
// it, not the blank its background was filled with first: xterm (a background of its own), a
// GTK view (zenity) and a Qt view, each under Preferences and under the editor. The captures
// are asked over D-Bus, one after another. ZENTROPE_UNCOVERED_ROUNDS sets how many per pair
// (100 for a longer proof on a busy machine).

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

int rounds() {
    const int asked = qEnvironmentVariableIntValue("ZENTROPE_UNCOVERED_ROUNDS");
    return asked > 0 ? asked : 4;
}

QImage screenArea(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) count += (left[x] & 0xffffff) != (right[x] & 0xffffff);
    }
    return count;
}

QByteArray testImagePNG() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x90, 0x50));
    return pngBytes(image);
}

// Lines of dense text, so that a view drawn as its background alone differs in many pixels.
QString denseText() {
    QString text;
    for (int line = 0; line < 80; ++line)
        text += QStringLiteral("%1 The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n")
                    .arg(line, 3, 10, QLatin1Char('0'));
    return text;
}

class UncoveredContent : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        ASSERT_TRUE(home.isValid());
        if (!startTray(tray)) GTEST_SKIP() << "trayer is not installed";
        QFile file(home.filePath("text.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(denseText().toUtf8());
        file.close();
        process = startZentrope(home);
        ASSERT_TRUE(process);
        ASSERT_TRUE(waitUntilAnswering());
    }

    void TearDown() override {
        for (QProcess* program : {process.get(), foreign.get(), &tray}) {
            if (!program || program->state() == QProcess::NotRunning) continue;
            program->kill();
            program->waitForFinished(10000);
        }
    }

    // Starts another program's window titled `title`, at the top left of the screen; its inside.
    QRect showForeign(const QString& program, const QStringList& arguments, const QString& title) {
        foreign = std::make_unique<QProcess>();
        foreign->start(program, arguments);
        if (!foreign->waitForStarted(5000)) return {};
        QString window;
        if (!waitUntil([&] { return !(window = windowNamed(title)).isEmpty(); }, 20s)) return {};
        xdotool({"windowmove", "--sync", window, "80", "80"});
        xdotool({"windowactivate", "--sync", window});
        QRect inside;
        // Drawn once the screen stops changing there.
        QImage last;
        waitUntil([&] {
            inside = windowGeometry(window);
            const QImage now = screenArea(inside);
            const bool still = !last.isNull() && now == last;
            last = now;
            return still;
        }, 20s);
        return inside;
    }

    QString openPreferences() {
        if (!openTrayMenu(process->processId())) return {};
        xdotool({"key", "Up", "Up", "Up", "Return"});
        QString preferences;
        waitUntil([&] { return !(preferences = windowNamed("Zentrope Preferences")).isEmpty(); }, 20s);
        return preferences;
    }

    QString openEditor() {
        QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
        automation.setTimeout(60000);
        if (automation.call("OpenInEditor", testImagePNG()).type() == QDBusMessage::ErrorMessage) return {};
        QString editor;
        waitUntil([&] { return !(editor = windowNamed("Zentrope Editor")).isEmpty(); }, 20s);
        return editor;
    }

    // Moves our window over the other program's, captures the display again and again, and
    // compares what the captures show of the other program with what it showed before.
    void expectContentUnder(const QString& own, const QRect& inside, const QImage& reference) {
        ASSERT_FALSE(own.isEmpty()) << describeDesktop();
        xdotool({"windowmove", "--sync", own, QString::number(inside.x() + 120), QString::number(inside.y() + 90)});
        xdotool({"windowactivate", "--sync", own});
        ASSERT_TRUE(waitUntil([&] { return screenArea(inside) != reference; }, 10s)) << "our window is not over the other";
        QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
        automation.setTimeout(60000);
        // A cursor that blinks in the other program's view while ours are away.
        const int tolerance = 200;
        for (int round = 0; round < rounds(); ++round) {
            const QDBusMessage reply = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            const QImage shot = QImage::fromData(reply.arguments().value(0).toByteArray(), "PNG")
                                    .convertToFormat(QImage::Format_RGB32)
                                    .copy(inside);
            const int differing = differingPixels(shot, reference);
            EXPECT_LE(differing, tolerance) << "round " << round;
            if (differing > tolerance) shot.save(home.filePath(QStringLiteral("round-%1.png").arg(round)));
        }
    }

    void expectUnderBothWindows(const QRect& inside) {
        ASSERT_FALSE(inside.isEmpty()) << describeDesktop();
        const QImage reference = screenArea(inside);
        {
            SCOPED_TRACE("under Preferences");
            expectContentUnder(openPreferences(), inside, reference);
        }
        xdotool({"key", "Escape"});
        {
            SCOPED_TRACE("under the editor");
            expectContentUnder(openEditor(), inside, reference);
        }
    }

    QTemporaryDir home;
    QProcess tray;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> foreign;
};

TEST_F(UncoveredContent, xtermUnderOwnWindowsIsCapturedAsItDrewIt) {
    expectUnderBothWindows(showForeign("xterm", {"-geometry", "110x40", "-title", "Dense", "-e", "sh", "-c",
                                                 "cat \"$0\"; exec sleep 1000", home.filePath("text.txt")},
                                       "Dense"));
}

TEST_F(UncoveredContent, aGtkViewUnderOwnWindowsIsCapturedAsItDrewIt) {
    expectUnderBothWindows(showForeign("zenity", {"--text-info", "--title", "Dense", "--width", "800", "--height", "600",
                                                  "--filename", home.filePath("text.txt")},
                                       "Dense"));
}

TEST_F(UncoveredContent, aQtViewUnderOwnWindowsIsCapturedAsItDrewIt) {
    expectUnderBothWindows(showForeign(ZENTROPE_QT_FIXTURE, {"scrollbar", home.filePath("rendering.png")},
                                       "Scrolling fixture"));
}

} // namespace

#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The Tiny Preview and pins as a person meets them: an area capture by hot key lands in the
// preview, which copies, pins and comes back where it was left.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

const QColor rootColour(0x33, 0x66, 0x99);

QColor pixelAt(QPoint point) {
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

class TinyPreview : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        run("xsetroot", {"-solid", rootColour.name()});
        run("xclip", {"-selection", "clipboard", "-i", "/etc/hostname"});
        process = startZentrope(home);
        ASSERT_TRUE(process);
        ASSERT_TRUE(waitUntilAnswering());
    }
    void TearDown() override {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    QString captureArea() {
        dragArea(*process);
        QString id;
        waitUntil([&] { return !(id = windowNamed("Preview")).isEmpty(); }, 20s);
        spinEventLoop(300ms);
        return id;
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> process;
};

TEST_F(TinyPreview, anAreaCaptureLandsInAFloatingPreviewThatPinsCopiesAndComesBackWhereItWasLeft) {
    QString preview = captureArea();
    ASSERT_FALSE(preview.isEmpty());
    const QRect frame = windowGeometry(preview);
    EXPECT_EQ(frame.size(), QSize(340, 322));
    const QByteArray states = property(preview, "_NET_WM_STATE");
    EXPECT_TRUE(states.contains("_NET_WM_STATE_ABOVE")) << states.constData();
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR")) << states.constData();
    // Openbox shows stickiness as "all desktops" rather than a state.
    EXPECT_TRUE(property(preview, "_NET_WM_DESKTOP").contains("4294967295"));
    EXPECT_EQ(pixelAt(frame.topLeft()), rootColour) << "a corner outside the rounded shape shows the desktop";

    // The settings file is written a moment after the place is stored.
    QJsonArray origin;
    EXPECT_TRUE(waitUntil([&] {
        QFile defaults(home.filePath("config/" ZENTROPE_BUNDLE_ID "/defaults.json"));
        if (!defaults.open(QIODevice::ReadOnly)) return false;
        origin = QJsonDocument::fromJson(defaults.readAll()).object()["zentrope.surfacePosition.tinyPreview"].toArray();
        return origin.size() == 2;
    }, 10s));

    // Pin: 24 points right of and below the preview's bottom-left corner.
    xdotool({"key", "ctrl+p"});
    QString pin;
    ASSERT_TRUE(waitUntil([&] { return !(pin = windowNamed("Pinned capture")).isEmpty(); }, 10s));
    const QRect pinFrame = windowGeometry(pin);
    EXPECT_EQ(pinFrame.size(), QSize(400, 300));
    EXPECT_EQ(pinFrame.left(), frame.left() + 24);
    EXPECT_EQ(pinFrame.bottom(), frame.bottom() + 24);
    EXPECT_TRUE(property(pin, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return windowNamed("Pinned capture").isEmpty(); }, 10s));
    EXPECT_FALSE(windowNamed("Preview").isEmpty()) << "Esc in the pin leaves the preview";

    // Return runs the default workflow (Copy and Save), which closes the preview first; Edit
    // hands the capture to the editor's seam, which closes it too.
    xdotool({"windowactivate", "--sync", preview});
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return windowNamed("Preview").isEmpty(); }, 10s));
    xdotool({"key", "ctrl+alt+0"});
    ASSERT_TRUE(waitUntil([&] { return !(preview = windowNamed("Preview")).isEmpty(); }, 10s));
    xdotool({"windowactivate", "--sync", preview});
    xdotool({"key", "ctrl+e"});
    EXPECT_TRUE(waitUntil([&] { return windowNamed("Preview").isEmpty(); }, 10s));
    xdotool({"key", "ctrl+alt+0"});
    ASSERT_TRUE(waitUntil([&] { return !windowNamed("Preview").isEmpty(); }, 10s));

    // Ctrl+C: the PNG alone, and the preview goes.
    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(waitUntil([&] { return clipboardTargets() == QStringList{"image/png"}; }, 10s));
    EXPECT_EQ(clipboardImage().size(), QSize(400, 300));
    EXPECT_TRUE(waitUntil([&] { return windowNamed("Preview").isEmpty(); }, 10s));

    xdotool({"key", "ctrl+alt+0"});
    QString again;
    ASSERT_TRUE(waitUntil([&] { return !(again = windowNamed("Preview")).isEmpty(); }, 10s));
    EXPECT_EQ(windowGeometry(again).topLeft(), frame.topLeft());
}

void dragWithPointer(QPoint from, QPoint to) {
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 12; ++step) {
        const QPoint at = from + (to - from) * step / 12;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        spinEventLoop(120ms);
    }
    // A last small move where it ends, so that the target has answered it before the release.
    xdotool({"mousemove_relative", "--", "2", "2"});
    spinEventLoop(800ms);
    xdotool({"mouseup", "1"});
}

TEST_F(TinyPreview, aDragOfTheImageThatNoTargetTakesWritesItsPrivateFileAndKeepsThePreview) {
    const QString preview = captureArea();
    ASSERT_FALSE(preview.isEmpty());
    const QRect frame = windowGeometry(preview);
    const QPoint imageCentre = frame.topLeft() + QPoint(170, 34 + 130);

    // Dropped nowhere that takes it: the preview stays.
    dragWithPointer(imageCentre, QPoint(5, 5));
    spinEventLoop(500ms);
    EXPECT_FALSE(windowNamed("Preview").isEmpty());

    // The drag wrote its private file to the captures folder.
    const QFileInfoList drags = QDir(home.filePath("cache/" ZENTROPE_BUNDLE_ID "/captures"))
                                    .entryInfoList({"drag-*.png"}, QDir::Files);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags.first().permissions() & 0x0077, 0);
    EXPECT_EQ(QImage(drags.first().absoluteFilePath()).size(), QSize(400, 300));
}

} // namespace

#include "DesktopTools.h"
#include "RedactionFixture.h"

#include <QFontMetrics>
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

} // namespace

// With "Scan every capture before copying" on, a display capture reaches the clipboard with the
// e-mail address, the phone number, the key and the card covered, and the panel shows meanwhile.
TEST(AutoRedact, ADisplayCaptureReachesTheClipboardWithTheFindingsCovered) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    QTemporaryDir home;
    ASSERT_TRUE(zentrope::testing::writeSettings(home, R"({"zentrope.autoRedact.enabled": true})"));

    FindingsWindow fixture;
    ASSERT_TRUE(fixture.showForCapture());
    const QRect area(fixture.mapToGlobal(QPoint(0, 0)), fixture.size());

    std::unique_ptr<QProcess> process = startZentrope(home);
    ASSERT_TRUE(process);
    ASSERT_TRUE(waitUntilAnswering());
    xdotool({"key", "ctrl+alt+1"});
    bool panelShown = false;
    QImage captured;
    QStringList targets;
    waitUntil(
        [&] {
            panelShown = panelShown || !run("xdotool", {"search", "--onlyvisible", "--name", "^Auto Redact$"}).trimmed().isEmpty();
            targets = clipboardTargets();
            if (!targets.contains("image/png")) return false;
            captured = clipboardImage();
            return !captured.isNull();
        },
        60s);
    zentrope::testing::signalProcess(*process, SIGTERM);
    process->waitForFinished(20000);
    ASSERT_FALSE(captured.isNull());
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(targets, QStringList{"image/png"});
    // No ink of the four findings is left, "Tel:" before the phone number keeps its own, and the
    // fixture's right side is untouched.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    const QRect label(area.left() + 30, area.top() + findingBaseline(1) - 32,
                      10 + QFontMetrics(font).horizontalAdvance(QStringLiteral("Tel:")), 42);
    int ink = 0, labelInk = 0;
    for (int y = area.top(); y < area.top() + 360; ++y)
        for (int x = area.left() + 30; x < area.left() + 420; ++x) {
            const int grey = qGray(captured.pixel(x, y));
            if (grey > 20 && grey < 160) ++(label.contains(x, y) ? labelInk : ink);
        }
    EXPECT_EQ(ink, 0);
    EXPECT_GT(labelInk, 0);
    EXPECT_EQ(captured.pixelColor(area.left() + 700, area.top() + 200), QColor(Qt::white));
}

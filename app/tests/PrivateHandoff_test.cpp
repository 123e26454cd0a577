#include "DesktopTools.h"
#include "RedactionFixture.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>

// Private Handoff as a person uses it: chosen from the tray, an area dragged over four findings,
// each row decided with the mouse, and the reviewed image copied with Return.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

// Whether every pixel of the rectangle passes the test.
bool everyPixel(const QImage& image, const QRect& rect, const std::function<bool(int)>& grey) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!grey(qGray(image.pixel(x, y)))) return false;
    return true;
}

} // namespace

TEST(PrivateHandoff, FourFindingsAreReviewedRowByRowAndReturnCopiesOnlyTheAcceptedOnesCovered) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
    QProcess tray;
    if (!startTray(tray)) GTEST_SKIP() << "trayer is not installed";
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    FindingsWindow fixture;
    fixture.setTitle(QStringLiteral("Fixture"));
    fixture.setGeometry(100, 100, 760, 400);
    fixture.show();
    QTemporaryDir home;
    std::unique_ptr<QProcess> process = startZentrope(home);
    ASSERT_TRUE(process);
    ASSERT_TRUE(waitUntilAnswering());
    const QRect area(fixture.mapToGlobal(QPoint(0, 0)), fixture.size());

    // The tray menu's sixth item from the end opens More Captures, whose first item is Private Handoff….
    ASSERT_TRUE(openTrayMenu(process->processId()));
    xdotool({"key", "Up", "Up", "Up", "Up", "Up", "Up", "Right", "Return"});
    ASSERT_TRUE(waitUntil([&] { return processCoversDisplay(process->processId()); }, 20s));
    const QPoint from = area.topLeft() + QPoint(10, 10);
    const QPoint to = area.bottomRight() - QPoint(10, 10);
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({"mouseup", "1"});

    QString review;
    ASSERT_TRUE(waitUntil([&] { return !(review = visibleWindowNamed("^Private Handoff$")).isEmpty(); }, 20s));
    ASSERT_EQ(windowGeometry(review).size(), QSize(980, 680));
    // At that size the list starts 184 points down at x 599 and is 359 wide; row i's buttons are
    // centred 217 + 70 i down, Accept at x 839 and Reject at x 915.
    const auto accept = [](int row) { return QPoint(839, 217 + 70 * row); };
    const auto reject = [](int row) { return QPoint(915, 217 + 70 * row); };
    // The rows come once the scan is done: the fourth row's card stands out from the window
    // background, which shows just below it only when there are exactly four.
    QImage shown;
    const auto rowsShown = [&] {
        shown = QImage::fromData(run("import", {"-window", review, "png:-"}), "PNG");
        return !shown.isNull() && shown.pixel(749, 184 + 3 * 70 + 5) != shown.pixel(749, 184 + 4 * 70 + 10);
    };
    if (!waitUntil(rowsShown, 60s)) {
        // What the window showed instead, for whoever looks into it.
        const QString kept = QDir::temp().filePath(QStringLiteral("zentrope-private-handoff-%1.png").arg(process->processId()));
        shown.save(kept);
        FAIL() << "the rows did not show; the window as it was: " << kept.toStdString() << "\n" << describeDesktop();
    }
    xdotool({"windowactivate", "--sync", review});
    clickInWindow(review, accept(0));
    clickInWindow(review, reject(1));
    clickInWindow(review, reject(2));
    // One row is still undecided, so Return copies nothing; the next one does, with the last
    // row accepted.
    xdotool({"key", "Return"});
    clickInWindow(review, accept(3));
    xdotool({"key", "Return"});
    const auto copied = [] { return clipboardTargets().contains("image/png"); };
    ASSERT_TRUE(waitUntil(copied, 20s));
    EXPECT_EQ(clipboardTargets(), QStringList{"image/png"});
    const QImage image = clipboardImage();
    zentrope::testing::signalProcess(*process, SIGTERM);
    process->waitForFinished(20000);
    tray.terminate();
    tray.waitForFinished();
    ASSERT_EQ(image.size(), QSize(to.x() - from.x(), to.y() - from.y()));
    // Each line's text in the copied image: the accepted e-mail and card are solid black, the
    // rejected phone and key keep their ink on white.
    for (int line = 0; line < findingLines.size(); ++line) {
        SCOPED_TRACE(findingLines[line].toStdString());
        const QRect text = QRect(QPoint(45, findingBaseline(line) - 20), QPoint(250, findingBaseline(line) - 2)).translated(-10, -10);
        const bool accepted = line == 0 || line == 3;
        EXPECT_EQ(everyPixel(image, text, [](int grey) { return grey < 20; }), accepted);
        EXPECT_EQ(!everyPixel(image, text, [](int grey) { return grey < 230; }), !accepted);
    }
    EXPECT_EQ(image.pixelColor(690, 200), QColor(Qt::white));
}

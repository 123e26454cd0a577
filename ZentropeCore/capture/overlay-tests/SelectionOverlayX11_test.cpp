#include "SelectionOverlayController.h"

#include "ForeignTestWindow.h"
#include "LatePainter.h"
#include "ScreenCoordinates.h"
#include "SelectionOverlayWindow.h"
#include "TestSupport.h"
#include "XcbScreenGrabber.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

using namespace zentrope;

namespace {

// Real input through the X server (XTest), as a person's keyboard and mouse would give it.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The global point of a root-window pixel on a display of scale 1.
Point global(QPoint root) { return platform::globalPointFromQt(QPointF(root)); }

class SelectionOverlayX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
    }
    void TearDown() override {
        controller.cancel();
        zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    }

    void beginArea(std::vector<WindowSelection> windows = {}) {
        controller.begin(std::move(windows), [this](std::optional<Rect> rect) {
            ++areaCalls;
            area = rect;
        });
        ASSERT_FALSE(controller.overlayWindows().empty());
        for (SelectionOverlayWindow* window : controller.overlayWindows())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    SelectionOverlayController controller;
    int areaCalls = 0;
    std::optional<Rect> area;
};

} // namespace

TEST_F(SelectionOverlayX11Test, EscapeCancelsWhileAnotherApplicationHasTheFocus) {
    platform::ForeignTestWindow other(QRect(200, 200, 300, 200), Qt::darkCyan, {}, QStringLiteral("Other"),
                                      QStringLiteral("Other"));
    ASSERT_TRUE(other.waitUntilShown());
    beginArea();
    // The other application takes the focus back while the overlays are up.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(other.id())});
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return areaCalls > 0; }));
    EXPECT_EQ(areaCalls, 1);
    EXPECT_EQ(area, std::nullopt);
    EXPECT_TRUE(controller.overlayWindows().empty());
}

TEST_F(SelectionOverlayX11Test, APointerDragOverAnotherWindowChoosesTheArea) {
    platform::ForeignTestWindow other(QRect(50, 50, 600, 400), Qt::darkCyan, {}, QStringLiteral("Other"),
                                      QStringLiteral("Other"));
    ASSERT_TRUE(other.waitUntilShown());
    beginArea();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("100"), QStringLiteral("120"),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QStringLiteral("250"), QStringLiteral("170"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QStringLiteral("400"), QStringLiteral("320"), QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return areaCalls > 0; }));
    const Point start = global({100, 120});
    const Point end = global({400, 320});
    EXPECT_EQ(area, Rect(start.x, end.y, end.x - start.x, start.y - end.y));
}

TEST_F(SelectionOverlayX11Test, AClickPicksTheWindowUnderThePointer) {
    const Point inside = global({300, 300});
    const WindowSelection target{42, Rect(inside.x - 50, inside.y - 50, 100, 100), QStringLiteral("Target"),
                                 QStringLiteral("Fixture")};
    std::optional<WindowSelection> chosen;
    int calls = 0;
    controller.beginWindowSelection({target}, [&](std::optional<WindowSelection> window) {
        ++calls;
        chosen = std::move(window);
    });
    ASSERT_NE(controller.window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("300"), QStringLiteral("300"),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return calls > 0; }));
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chosen, target);
}

// Without a compositing manager a translucent window is black where it is clear; the overlay
// shows the desktop as it was when the selection began instead, dimmed outside the selection.
TEST_F(SelectionOverlayX11Test, TheDesktopShowsThroughWithoutACompositingManager) {
    const QColor midBlue(40, 90, 200);
    const QRect root = QGuiApplication::primaryScreen()->geometry();
    QImage blue(root.size(), QImage::Format_RGB32);
    blue.fill(midBlue);
    platform::ForeignTestWindow desktop(blue, root.topLeft());
    ASSERT_TRUE(desktop.isValid());
    beginArea();
    // (xdotool's --sync waits for a move, so the drag starts where the pointer is not.)
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("310"), QStringLiteral("320"),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QStringLiteral("500"), QStringLiteral("450"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QStringLiteral("700"), QStringLiteral("600")});
    // The root window's pixels as the server shows them, overlay included.
    QImage screen;
    const auto looksRight = [&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor outside = screen.pixelColor(100, 100), inside = screen.pixelColor(500, 450);
        return inside == midBlue && outside.blue() > 90 && outside.blue() > outside.red() + 50;
    };
    const bool right = zentrope::testing::waitUntil(looksRight, std::chrono::seconds(5));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return areaCalls > 0; }));
    EXPECT_TRUE(right) << "outside " << screen.pixelColor(100, 100).name().toStdString() << ", inside "
                       << screen.pixelColor(500, 450).name().toStdString();
    // Dimmed at 0.42 outside: a darker blue, never black.
    const QColor outside = screen.pixelColor(1500, 900);
    EXPECT_NEAR(outside.blue(), int(midBlue.blue() * 0.58), 3);
    EXPECT_NEAR(outside.red(), int(midBlue.red() * 0.58), 3);
}

// The chosen area is handed on once the window under the overlays has drawn again what they
// covered of it, however late within the redraw limit: a window with no background (as a
// toolkit's) shows the overlays' last look until then, and a grab at once took that for its own.
TEST_F(SelectionOverlayX11Test, TheAreaComesOnceTheWindowUnderTheOverlaysHasDrawnItAgain) {
    const QColor green(20, 200, 60);
    const std::chrono::milliseconds delay(platform::XcbScreenGrabber::redrawLimitMilliseconds * 2 / 5);
    platform::LatePainter under(QRect(100, 100, 600, 400), {delay, green});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return under.paints() >= 1; }));
    beginArea();
    const QRect inside = under.inside();
    const QPoint from = inside.topLeft() + QPoint(40, 40), to = inside.bottomRight() - QPoint(40, 40);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return areaCalls > 0; }));
    ASSERT_TRUE(area);

    // Grabbed at once, off the main thread as the capture queue does, up to the pointer: Xvfb draws
    // the pointer into the screen and, once the overlay's cursor gives way, may put back around
    // it what it saved from under the overlay, whoever draws there later.
    platform::XcbScreenGrabber grabber;
    auto grab = std::async(std::launch::async, [&] { return grabber.grab({QRect(inside.topLeft(), to - QPoint(16, 16))}); });
    while (grab.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto images = grab.get();
    ASSERT_TRUE(images);
    const QImage& image = images->front();
    int others = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) others += image.pixel(x, y) != green.rgb();
    EXPECT_EQ(others, 0) << "e.g. " << image.pixelColor(image.width() / 2, image.height() / 2).name().toStdString()
                         << " in the middle";
}

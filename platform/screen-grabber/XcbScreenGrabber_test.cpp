#include "XcbScreenGrabber.h"

#include "ForeignTestWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>

using namespace zentrope::platform;

namespace {

const QColor red(220, 30, 40), green(20, 200, 60), blue(30, 40, 210), yellow(240, 220, 10);

// 300 × 200 in four coloured quarters.
std::unique_ptr<ForeignTestWindow> showPattern(const QRect& frame) {
    auto window = std::make_unique<ForeignTestWindow>(
        frame, red,
        std::vector<ForeignTestWindow::Area>{{QRect(150, 0, 150, 100), green},
                                             {QRect(0, 100, 150, 100), blue},
                                             {QRect(150, 100, 150, 100), yellow}},
        QStringLiteral("Pattern"), QStringLiteral("Fixture"));
    EXPECT_TRUE(window->isValid());
    EXPECT_TRUE(window->waitUntilShown());
    return window;
}

QRect desktop() { return QGuiApplication::primaryScreen()->virtualGeometry(); }

// Grabs from another thread, as the capture queue does, while this thread serves the event loop.
std::expected<std::vector<QImage>, GrabError> grabOffMainThread(ScreenGrabber& grabber, std::vector<QRect> regions) {
    auto result = std::async(std::launch::async, [&] { return grabber.grab(regions); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

int countPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb()) ++count;
    return count;
}

} // namespace

TEST(XcbScreenGrabber, SharedMemoryGrabMatchesTheServersPixels) {
    const auto pattern = showPattern(QRect(100, 120, 300, 200));
    const QRect client = pattern->clientFrame();
    XcbScreenGrabber shared(true), plain(false);
    const auto viaShm = grabOffMainThread(shared, {desktop()});
    const auto viaGetImage = grabOffMainThread(plain, {desktop()});
    ASSERT_TRUE(viaShm && viaGetImage);
    const QImage& image = viaShm->front();
    ASSERT_EQ(image.size(), desktop().size());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(image == viaGetImage->front());
    // Each quarter where the server painted it, opaque.
    const struct {
        QPoint at;
        QColor colour;
    } quarters[] = {{{10, 10}, red}, {{160, 10}, green}, {{10, 110}, blue}, {{290, 190}, yellow}};
    for (const auto& quarter : quarters)
        EXPECT_EQ(image.pixel(client.topLeft() + quarter.at), quarter.colour.rgb()) << quarter.at.x() << "," << quarter.at.y();
}

TEST(XcbScreenGrabber, RegionsComeAtTheirOwnSizes) {
    const auto pattern = showPattern(QRect(500, 300, 300, 200));
    const QRect client = pattern->clientFrame();
    XcbScreenGrabber grabber;
    const QRect blueQuarter(client.x(), client.y() + 100, 150, 100);
    const auto images = grabOffMainThread(grabber, {blueQuarter, QRect(client.x() + 149, client.y(), 3, 1)});
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ((*images)[0].size(), QSize(150, 100));
    EXPECT_EQ(countPixels((*images)[0], blue), 150 * 100);
    EXPECT_EQ((*images)[1].pixel(0, 0), red.rgb());
    EXPECT_EQ((*images)[1].pixel(2, 0), green.rgb());
}

TEST(XcbScreenGrabber, ZentropeWindowsNeverAppearAndComeBack) {
    const auto pattern = showPattern(QRect(200, 200, 300, 200));
    const QColor magenta(250, 0, 250);
    QWidget own;
    own.setPalette(QPalette(magenta));
    own.setAutoFillBackground(true);
    own.setGeometry(pattern->clientFrame().adjusted(40, 40, -40, -40));
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(100);
    const QPoint ownPosition = own.pos();

    XcbScreenGrabber grabber;
    for (int round = 0; round < 3; ++round) {
        const auto images = grabOffMainThread(grabber, {desktop()});
        ASSERT_TRUE(images);
        EXPECT_EQ(countPixels(images->front(), magenta), 0) << "round " << round;
        // What lay under the window shows instead.
        EXPECT_EQ(images->front().pixel(pattern->clientFrame().topLeft() + QPoint(60, 60)), red.rgb());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    }
    EXPECT_TRUE(own.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.pos() == ownPosition; }, 2000));
}

TEST(XcbScreenGrabber, RefusesRegionsOutsideTheDesktop) {
    XcbScreenGrabber grabber;
    const QRect all = desktop();
    for (const QRect& region : {QRect(all.right() - 10, 0, 20, 20), QRect(-1, 0, 5, 5), QRect(10, 10, 0, 5)}) {
        const auto images = grabOffMainThread(grabber, {region});
        ASSERT_FALSE(images);
        EXPECT_EQ(images.error(), GrabError::outsideDesktop);
    }
}

#include "XcbScreenStream.h"

#include "ForeignTestWindow.h"
#include "LatePainter.h"
#include "XcbScreenGrabber.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace zentrope::platform;
using zentrope::Rect;

namespace {

QRgb pixelAt(const StreamFrame& frame, QPoint point) {
    const auto* row = reinterpret_cast<const QRgb*>(frame.pixels + std::size_t(point.y()) * frame.stride);
    return row[point.x()] | 0xff000000u;
}

TEST(ScreenStreamRegion, sourcePointsBecomeDevicePixelsOfTheDisplay) {
    ScreenInfo display;
    display.frame = {0, 0, 800, 600};
    display.pixelFrame = QRect(1600, 100, 1600, 1200); // scale 2, right of another display
    const struct {
        Rect source;
        QRect pixels;
    } cases[] = {
        {{10, 20, 300, 100}, QRect(1620, 140, 600, 200)},
        {{0.3, 0.2, 0.7, 0.7}, QRect(1600, 100, 2, 2)},    // partial pixels round outwards
        {{700, 500, 300, 300}, QRect(3000, 1100, 200, 200)}, // kept inside the display
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenStream::pixelRegion(display, c.source), c.pixels);
}

class XcbScreenStreamTest : public ::testing::Test {
protected:
    QRect desktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }
};

TEST_F(XcbScreenStreamTest, takesTheRegionAtItsSizeAndGoesIdleWhileNothingChanges) {
    ForeignTestWindow window(QRect(200, 150, 240, 160), QColor(220, 30, 40),
                             {{QRect(120, 0, 120, 160), QColor(20, 200, 60)}}, "Stream", "Fixture");
    ASSERT_TRUE(window.waitUntilShown());
    const QRect client = window.clientFrame();
    // Keep the pointer out of the way.
    XcbScreenStream stream;
    ASSERT_TRUE(stream.open(client.adjusted(10, 10, -10, -10)));
    auto first = stream.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, StreamFrame::Status::complete);
    EXPECT_EQ(first->size, client.adjusted(10, 10, -10, -10).size());
    EXPECT_EQ(pixelAt(*first, {5, 5}), qRgb(220, 30, 40));
    EXPECT_EQ(pixelAt(*first, {first->size.width() - 5, 5}), qRgb(20, 200, 60));

    int idle = 0;
    std::chrono::nanoseconds last = first->time;
    for (int i = 0; i < 10; ++i) {
        auto frame = stream.next();
        ASSERT_TRUE(frame);
        EXPECT_GT(frame->time, last);
        last = frame->time;
        if (frame->status == StreamFrame::Status::idle) ++idle;
    }
    EXPECT_GE(idle, 5);

    window.raise();
    ForeignTestWindow cover(QRect(client.x() + 20, client.y() + 20, 60, 60), QColor(30, 40, 210), {}, "Cover", "Fixture");
    ASSERT_TRUE(cover.waitUntilShown());
    bool sawChange = false;
    for (int i = 0; i < 30 && !sawChange; ++i) {
        auto frame = stream.next();
        ASSERT_TRUE(frame);
        sawChange = frame->status == StreamFrame::Status::complete;
    }
    EXPECT_TRUE(sawChange);
}

// A recording starts once what our window covered has been drawn again by its owner, however
// late within the limit (later than the 60 ms a fixed wait took): its first frame shows the
// owner's content where our window lay, not our window.
TEST_F(XcbScreenStreamTest, theFirstFrameShowsWhatOurWindowCoveredOnceItsOwnerDrewIt) {
    const QColor magenta(250, 0, 250), green(20, 200, 60);
    const std::chrono::milliseconds delay(XcbScreenGrabber::redrawLimitMilliseconds * 2 / 5);
    ASSERT_GT(delay.count(), 60);
    LatePainter under(QRect(300, 300, 400, 300), {delay, green});
    ASSERT_TRUE(QTest::qWaitFor([&] { return under.paints() >= 1; }, 5000));
    QWidget own(nullptr, Qt::WindowDoesNotAcceptFocus);
    own.setAttribute(Qt::WA_ShowWithoutActivating);
    own.setPalette(QPalette(magenta));
    own.setAutoFillBackground(true);
    own.setGeometry(QRect(under.inside().topLeft() + QPoint(60, 60), QSize(200, 150)));
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(3 * int(delay.count()));
    QCursor::setPos(desktop().bottomRight() - QPoint(10, 10));

    // Our windows are taken off the screen on the main thread, which keeps turning meanwhile.
    XcbScreenStream stream;
    auto first = std::async(std::launch::async, [&]() -> std::expected<StreamFrame, StreamError> {
        if (auto opened = stream.open(under.inside()); !opened) return std::unexpected(opened.error());
        return stream.next();
    });
    while (first.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto frame = first.get();
    ASSERT_TRUE(frame);
    int ours = 0;
    for (int y = 0; y < frame->size.height(); ++y)
        for (int x = 0; x < frame->size.width(); ++x) ours += pixelAt(*frame, {x, y}) == magenta.rgb();
    EXPECT_EQ(ours, 0);
    EXPECT_EQ(pixelAt(*frame, own.geometry().center() - under.inside().topLeft()), green.rgb());
}

// A caller held up (a busy encoder, a loaded machine) costs the video no frame: the slots whose
// moments passed meanwhile are taken at once, marked late, and the clock keeps its pace, so a
// second still holds its 30 frames.
TEST_F(XcbScreenStreamTest, aCallerHeldUpGetsEverySlotItMissedMarkedLate) {
    XcbScreenStream stream;
    ASSERT_TRUE(stream.open(QRect(0, 0, 64, 48)));
    const auto first = stream.next();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->late);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int frames = 1, late = 0;
    std::chrono::nanoseconds last = first->time;
    while (true) {
        const auto frame = stream.next();
        ASSERT_TRUE(frame);
        ASSERT_GT(frame->time, last);
        last = frame->time;
        if (frame->time - first->time >= std::chrono::seconds(1)) break;
        ++frames;
        late += frame->late;
    }
    // 30 slots lie in that second; a clock that started again from the late call had 22.
    EXPECT_GE(frames, 27);
    EXPECT_LE(frames, 30);
    EXPECT_GE(late, 7);
}

TEST_F(XcbScreenStreamTest, aRegionBeyondTheDesktopIsRefused) {
    XcbScreenStream stream;
    const QRect beyond(desktop().right() - 10, 0, 100, 100);
    EXPECT_EQ(stream.open(beyond).error(), StreamError::outsideDesktop);
}

} // namespace

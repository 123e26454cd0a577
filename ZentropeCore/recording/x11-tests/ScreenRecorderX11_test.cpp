#include "AreaSelection.h"
#include "RecordingGeometry.h"
#include "RecordingOutlineWindow.h"
#include "ScreenCoordinates.h"
#include "ScreenRecorder.h"
#include "TestSupport.h"
#include "VideoTestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

// A window whose whole content changes colour at 60 Hz.
class AnimatedWindow final : public QWidget {
public:
    AnimatedWindow() {
        setGeometry(150, 120, 301, 201);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        timer_.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((frame_ * 7) % 360, 220, 220));
        painter.fillRect(QRect((frame_ * 5) % width(), 40, 40, 40), Qt::black);
    }

private:
    QTimer timer_;
    int frame_ = 0;
};

TEST(ScreenRecorderX11, twoSecondsOfAnAnimatedWindowGiveAbout60FramesOfHighProfileH264) {
    AnimatedWindow window;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    zentrope::testing::spinEventLoop(300ms);
    const Rect area = platform::globalRectFromQt(QRectF(window.geometry()).adjusted(20, 20, -20, -20));
    const std::optional<RecordingGeometry> geometry = RecordingGeometry::make(area, AreaSelection::geometries(area));
    ASSERT_TRUE(geometry);

    QTemporaryDir dir;
    const QString path = dir.filePath("recording.mp4");
    std::optional<ScreenRecorder::StartResult> started;
    ScreenRecorder::start(*geometry, path, ScreenRecorder::Environment::desktop(),
                          [&](ScreenRecorder::StartResult result) { started = result; });
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    ASSERT_TRUE(*started);
    zentrope::testing::spinEventLoop(2s);
    std::optional<ScreenRecorder::StopResult> stopped;
    (**started)->stop([&](ScreenRecorder::StopResult result) { stopped = result; });
    ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
    ASSERT_TRUE(*stopped);

    using platform::testing::probe;
    EXPECT_EQ(probe(path, "codec_name"), "h264");
    EXPECT_EQ(probe(path, "profile"), "High");
    EXPECT_EQ(probe(path, "has_b_frames"), "0");
    EXPECT_EQ(probe(path, "width").toInt() % 2, 0);
    EXPECT_EQ(probe(path, "height").toInt() % 2, 0);
    EXPECT_EQ(probe(path, "width").toInt(), geometry->pixelWidth);
    const int frames = probe(path, "nb_read_frames", true).toInt();
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 63);
    EXPECT_NEAR((*stopped)->duration, 2.0, 0.25);
}

TEST(RecordingOutline, theRingLiesWhollyOutsideTheRecordedRectangle) {
    const QRect frame = RecordingOutlineWindow::frameFor(QRectF(100, 50, 300.5, 200));
    EXPECT_EQ(frame, QRect(98, 48, 305, 204));
    RecordingOutlineWindow outline(platform::globalRectFromQt(QRectF(100, 50, 300, 200)));
    outline.show();
    ASSERT_TRUE(waitUntil([&] { return outline.isVisible(); }));
    EXPECT_EQ(outline.geometry(), QRect(98, 48, 304, 204));
    const QRegion ring = outline.mask();
    EXPECT_FALSE(ring.contains(QPoint(2, 2)));
    EXPECT_TRUE(ring.contains(QPoint(0, 0)));
    EXPECT_TRUE(ring.contains(QPoint(303, 203)));
    EXPECT_TRUE(outline.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace zentrope

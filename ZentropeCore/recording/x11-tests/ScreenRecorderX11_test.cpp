#include "AreaSelection.h"
#include "ForeignTestWindow.h"
#include "RecordingGeometry.h"
#include "RecordingOutlineWindow.h"
#include "ScreenCoordinates.h"
#include "ScreenGrabber.h"
#include "ScreenRecorder.h"
#include "TestSupport.h"
#include "VideoTestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

// A window of another client whose whole content changes colour at 60 Hz (a window of this
// process would be kept out of the recording).
class AnimatedWindow {
public:
    explicit AnimatedWindow(const QRect& frame, std::function<QColor(int)> colour = rainbow)
        : window_(frame, Qt::white, {}, QStringLiteral("Animated"), QStringLiteral("Animated")), colour_(std::move(colour)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { window_.fill(colour_(++frame_)); });
        timer_.start(16);
    }
    bool waitUntilShown() { return window_.waitUntilShown(); }
    QRect geometry() const { return window_.clientFrame(); }

private:
    static QColor rainbow(int frame) { return QColor::fromHsv((frame * 7) % 360, 220, 220); }
    platform::ForeignTestWindow window_;
    std::function<QColor(int)> colour_;
    QTimer timer_;
    int frame_ = 0;
};

// Records the area for the time and gives the recording's file; `during` runs while it records.
std::optional<ScreenRecorder::Output> record(const Rect& area, const QString& path, std::chrono::milliseconds time,
                                             const std::function<void()>& during = {}) {
    const std::optional<RecordingGeometry> geometry = RecordingGeometry::make(area, AreaSelection::geometries(area));
    if (!geometry) return std::nullopt;
    std::optional<ScreenRecorder::StartResult> started;
    ScreenRecorder::start(*geometry, path, ScreenRecorder::Environment::desktop(),
                          [&](ScreenRecorder::StartResult result) { started = result; });
    if (!waitUntil([&] { return started.has_value(); }) || !*started) return std::nullopt;
    zentrope::testing::spinEventLoop(time);
    if (during) {
        during();
        zentrope::testing::spinEventLoop(time);
    }
    std::optional<ScreenRecorder::StopResult> stopped;
    (**started)->stop([&](ScreenRecorder::StopResult result) { stopped = result; });
    if (!waitUntil([&] { return stopped.has_value(); }) || !*stopped) return std::nullopt;
    return **stopped;
}

TEST(ScreenRecorderX11, twoSecondsOfAnAnimatedWindowGiveAbout60FramesOfHighProfileH264) {
    AnimatedWindow window(QRect(150, 120, 301, 201));
    ASSERT_TRUE(window.waitUntilShown());
    const Rect area = platform::globalRectFromQt(QRectF(window.geometry()).adjusted(20, 20, -20, -20));
    QTemporaryDir dir;
    const std::optional<ScreenRecorder::Output> stopped = record(area, dir.filePath("recording.mp4"), 2s);
    ASSERT_TRUE(stopped);
    const QString path = stopped->url;

    using platform::testing::probe;
    EXPECT_EQ(probe(path, "codec_name"), "h264");
    EXPECT_EQ(probe(path, "profile"), "High");
    EXPECT_EQ(probe(path, "has_b_frames"), "0");
    EXPECT_EQ(probe(path, "width").toInt() % 2, 0);
    EXPECT_EQ(probe(path, "height").toInt() % 2, 0);
    EXPECT_EQ(probe(path, "width").toInt(), stopped->pixelWidth);
    const int frames = probe(path, "nb_read_frames", true).toInt();
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 63);
    EXPECT_NEAR(stopped->duration, 2.0, 0.25);
}

TEST(RecordingOutline, theFourEdgesMakeARingWhollyOutsideTheRecordedRectangle) {
    // Rounded outwards: 300.5 points wide take 301 pixels.
    EXPECT_EQ(RecordingOutlineWindow::edgesFor(QRectF(100, 50, 300.5, 200)),
              (std::array<QRect, 4>{QRect(98, 48, 305, 2), QRect(98, 250, 305, 2), QRect(98, 50, 2, 200),
                                    QRect(401, 50, 2, 200)}));
    const QRect recorded(100, 50, 300, 200);
    RecordingOutlineWindow outline(platform::globalRectFromQt(QRectF(recorded)));
    outline.show();
    ASSERT_TRUE(waitUntil([&] { return outline.isVisible(); }));
    QRegion ring;
    for (const auto& edge : outline.edges()) {
        EXPECT_FALSE(edge->geometry().intersects(recorded)) << edge->geometry().x() << "," << edge->geometry().y();
        EXPECT_TRUE(edge->testAttribute(Qt::WA_TransparentForMouseEvents));
        ring += edge->geometry();
    }
    EXPECT_EQ(ring, QRegion(recorded.adjusted(-2, -2, 2, 2)).subtracted(recorded));
}

// What a frame of a recording over a white window shows: its mean brightness, its darkest grey,
// and how many of its pixels are the magenta of our test windows.
struct FrameLook {
    double brightness = 0;
    int darkest = 255;
    int ours = 0;
};

FrameLook look(const QImage& frame) {
    FrameLook seen;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            seen.brightness += qGray(pixel) / 255.0;
            seen.darkest = std::min(seen.darkest, qGray(pixel));
            if (qGreen(pixel) < 128) ++seen.ours;
        }
    }
    seen.brightness /= double(frame.width()) * frame.height();
    return seen;
}

// Over a white window of another client lie a window of ours that the person moved there and
// the recording's outline; with and without a compositing manager that draws shadows, every
// frame shows the white window alone, and our window is back where it was afterwards.
TEST(ScreenRecorderX11, ownWindowsStayOutOfEveryFrameAndNoShadowDarkensIt) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "under xcompmgr -c" : "without a compositing manager");
        QProcess compositor;
        if (composited) {
            compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
            if (!compositor.waitForStarted(5000)) GTEST_SKIP() << "xcompmgr is not installed";
            ASSERT_TRUE(waitUntil([] { return platform::ScreenGrabber::shared()->translucentWindowsShow(); }));
        }
        // Near-white shades in turn, so that the stream has changes to take.
        AnimatedWindow white(QRect(200, 150, 420, 320), [](int frame) { return frame % 2 ? QColor(255, 255, 255) : QColor(250, 250, 250); });
        ASSERT_TRUE(white.waitUntilShown());
        QCursor::setPos(900, 700);
        const QRect recorded = white.geometry().adjusted(40, 40, -40, -40);
        QWidget own;
        own.setWindowTitle(QStringLiteral("Own"));
        own.setPalette(QPalette(QColor(250, 0, 250)));
        own.setAutoFillBackground(true);
        own.setGeometry(recorded.adjusted(60, 60, -60, -60));
        own.show();
        ASSERT_TRUE(waitUntil([&] { return own.isVisible(); }));
        zentrope::testing::spinEventLoop(500ms);
        const QRect placed = own.geometry();
        RecordingOutlineWindow outline(platform::globalRectFromQt(QRectF(recorded)));
        outline.show();
        zentrope::testing::spinEventLoop(300ms);

        QTemporaryDir dir;
        const std::optional<ScreenRecorder::Output> output =
            record(platform::globalRectFromQt(QRectF(recorded)), dir.filePath("recording.mp4"), 1500ms);
        ASSERT_TRUE(output);
        const std::vector<QImage> frames =
            platform::testing::decodedPictures(output->url, QSize(output->pixelWidth, output->pixelHeight));
        ASSERT_GE(frames.size(), 10u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FrameLook seen = look(frames[i]);
            EXPECT_GT(seen.brightness, 0.97) << "frame " << i;
            EXPECT_EQ(seen.ours, 0) << "frame " << i;
            // Not even a faint shadow along the edges.
            EXPECT_GE(seen.darkest, 240) << "frame " << i;
        }
        // Put back as it was.
        EXPECT_TRUE(waitUntil([&] { return own.isVisible() && own.geometry() == placed && own.windowHandle()->isExposed(); }, 5s));
        if (composited) {
            compositor.terminate();
            compositor.waitForFinished();
        }
    }
}

// Windows of ours that come onto the screen while a recording runs stay there for the person to
// use, and are in no frame: a window the manager frames, a popup menu and a frameless toast,
// opened, moved and closed over a white window, with and without a compositing manager that
// draws shadows. The frames show the white window where they lay.
TEST(ScreenRecorderX11, ownWindowsOpenedDuringTheRecordingAreInNoFrame) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "under xcompmgr -c" : "without a compositing manager");
        QProcess compositor;
        if (composited) {
            compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
            if (!compositor.waitForStarted(5000)) GTEST_SKIP() << "xcompmgr is not installed";
            ASSERT_TRUE(waitUntil([] { return platform::ScreenGrabber::shared()->translucentWindowsShow(); }));
        }
        AnimatedWindow white(QRect(200, 150, 520, 420), [](int frame) { return frame % 2 ? QColor(255, 255, 255) : QColor(250, 250, 250); });
        ASSERT_TRUE(white.waitUntilShown());
        QCursor::setPos(1000, 800);
        const QRect recorded = white.geometry().adjusted(40, 40, -40, -40);
        const QPalette magenta(QColor(250, 0, 250));
        QWidget managed;
        managed.setWindowTitle(QStringLiteral("Opened"));
        managed.setPalette(magenta);
        managed.setAutoFillBackground(true);
        managed.setGeometry(recorded.adjusted(40, 40, -200, -200));
        QMenu menu;
        menu.setStyleSheet(QStringLiteral("QMenu { background: rgb(250, 0, 250); }"));
        for (const char* item : {"Capture Area", "Record Screen", "Preferences…", "Quit"}) menu.addAction(QString::fromLatin1(item));
        QWidget toast(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        toast.setPalette(magenta);
        toast.setAutoFillBackground(true);
        toast.setGeometry(QRect(recorded.center(), QSize(160, 60)));

        // Each shows on the screen meanwhile: the person sees what they opened.
        const auto shows = [](const QRect& area) {
            return waitUntil([&] {
                const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
                return qGreen(shown.pixel(shown.width() / 2, shown.height() / 2)) < 128;
            }, 5s);
        };
        bool allShown = true;
        QTemporaryDir dir;
        const std::optional<ScreenRecorder::Output> output =
            record(platform::globalRectFromQt(QRectF(recorded)), dir.filePath("recording.mp4"), 500ms, [&] {
                managed.show();
                allShown = shows(managed.geometry()) && allShown;
                menu.popup(recorded.topLeft() + QPoint(260, 30));
                allShown = shows(menu.geometry()) && allShown;
                toast.show();
                allShown = shows(toast.geometry()) && allShown;
                toast.move(toast.pos() + QPoint(-120, 40));
                managed.move(managed.pos() + QPoint(60, 30));
                zentrope::testing::spinEventLoop(300ms);
                menu.hide();
                toast.hide();
                managed.hide();
            });
        ASSERT_TRUE(output);
        EXPECT_TRUE(allShown);
        const std::vector<QImage> frames =
            platform::testing::decodedPictures(output->url, QSize(output->pixelWidth, output->pixelHeight));
        ASSERT_GE(frames.size(), 10u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FrameLook seen = look(frames[i]);
            EXPECT_GT(seen.brightness, 0.97) << "frame " << i;
            EXPECT_EQ(seen.ours, 0) << "frame " << i;
        }
        if (composited) {
            compositor.terminate();
            compositor.waitForFinished();
        }
    }
}

} // namespace
} // namespace zentrope

#include "CaptureService.h"

#include "ForeignTestWindow.h"
#include "QtScreens.h"
#include "TestSupport.h"
#include "XcbScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using namespace zentrope;
using namespace zentrope::platform;

namespace {

const QColor red(220, 30, 40), green(20, 200, 60), blue(30, 40, 210), magenta(250, 0, 250);

std::unique_ptr<ForeignTestWindow> showPattern(const QRect& frame) {
    auto window = std::make_unique<ForeignTestWindow>(
        frame, red,
        std::vector<ForeignTestWindow::Area>{{QRect(frame.width() / 2, 0, frame.width() / 2, frame.height()), green},
                                             {QRect(0, frame.height() / 2, frame.width() / 2, frame.height() / 2), blue}},
        QStringLiteral("Pattern"), QStringLiteral("Fixture"));
    EXPECT_TRUE(window->waitUntilShown());
    return window;
}

// A window of Zentrope's own over part of the pattern; it must never be in a capture. It takes
// no focus, so that hiding it does not make the manager redraw other windows' title bars.
std::unique_ptr<QWidget> showOwnWindow(const QRect& frame) {
    auto own = std::make_unique<QWidget>(nullptr, Qt::WindowDoesNotAcceptFocus);
    own->setAttribute(Qt::WA_ShowWithoutActivating);
    own->setPalette(QPalette(magenta));
    own->setAutoFillBackground(true);
    own->setGeometry(frame);
    own->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(own.get()));
    QTest::qWait(100);
    return own;
}

CaptureService::ImageResult capture(const std::function<void(CaptureService::Completion)>& start) {
    std::mutex mutex;
    std::optional<CaptureService::ImageResult> result;
    start([&](CaptureService::ImageResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
    });
    EXPECT_TRUE(zentrope::testing::waitUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    }));
    return *result;
}

// What the X server holds now, read with plain GetImage (Zentrope's windows out of the way).
QImage serverPixels(const QRect& region) {
    XcbScreenGrabber plain(false);
    auto grabbed = std::async(std::launch::async, [&] { return plain.grab({region}); });
    while (grabbed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto images = grabbed.get();
    EXPECT_TRUE(images);
    return images ? images->front() : QImage();
}

bool contains(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

class CaptureServiceX11 : public ::testing::Test {
protected:
    void TearDown() override { Screens::setCurrent(nullptr); }
    QRect root() const { return QGuiApplication::primaryScreen()->geometry(); }
};

} // namespace

TEST_F(CaptureServiceX11, DisplaysAreNumberedAndMeasuredByRandR) {
    const std::vector<ScreenInfo> screens = QtScreens().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(screens.front().displayID);
    EXPECT_EQ(screens.front().pixelFrame, root());
    EXPECT_EQ(screens.front().quartzFrame, Rect(0, 0, root().width(), root().height()));
}

// Other test programs draw on the same server meanwhile, so only the pattern, which this test
// owns, is compared with what the server holds; the rest of the display is theirs.
TEST_F(CaptureServiceX11, FullDisplayIsWhatTheServerHoldsWithoutOurWindows) {
    const auto pattern = showPattern(QRect(300, 200, 400, 300));
    const auto own = showOwnWindow(pattern->clientFrame().adjusted(50, 50, -50, -50));
    CaptureService service;
    const auto result = capture([&](auto done) { service.captureFullDisplay(done); });
    ASSERT_TRUE(result);
    ASSERT_EQ((*result)->size(), root().size());
    const QRect owned = pattern->clientFrame();
    const QImage captured = (*result)->copy(owned);
    EXPECT_TRUE(captured == serverPixels(owned).convertToFormat(captured.format()));
    EXPECT_FALSE(contains(captured, magenta));
    // Where our window lay, the pattern's own colours.
    EXPECT_EQ(captured.pixelColor(60, 60), red);
    EXPECT_EQ(captured.pixelColor(owned.width() - 60, 60), green);
    EXPECT_EQ(captured.pixelColor(60, owned.height() - 60), blue);
}

TEST_F(CaptureServiceX11, AreaAcrossTwoDisplays) {
    // The X screen split into two displays side by side, as two monitors would show it.
    const int half = root().width() / 2, height = root().height();
    ScreenInfo left = FakeScreens::display(1, Rect(0, 0, half, height), 1, height);
    ScreenInfo right = FakeScreens::display(2, Rect(half, 0, half, height), 1, height);
    Screens::setCurrent(std::make_shared<FakeScreens>(std::vector<ScreenInfo>{left, right}));

    const auto pattern = showPattern(QRect(half - 200, 300, 400, 200));
    const QRect client = pattern->clientFrame();
    const auto own = showOwnWindow(QRect(half - 40, client.y() + 20, 80, 40));
    // 300 points on the left display and 100 on the right, in global points (y up).
    const Rect area(half - 300, height - client.bottom() - 1, 400, client.height());
    CaptureService service;
    const auto result = capture([&](auto done) { service.captureArea({area, {}}, done); });
    ASSERT_TRUE(result);
    const QImage expected = serverPixels(QRect(half - 300, client.y(), 400, client.height()));
    EXPECT_TRUE(**result == expected.convertToFormat((*result)->format()));
    EXPECT_FALSE(contains(**result, magenta));
}

TEST_F(CaptureServiceX11, WindowCaptureAndListing) {
    const auto pattern = showPattern(QRect(250, 150, 300, 200));
    const auto own = showOwnWindow(QRect(900, 600, 200, 100));
    CaptureService service;
    // Global points at scale 1 on one display: the same numbers as pixels, y turned over.
    const auto pixels = [&](const Rect& frame) {
        return QRect(int(frame.minX()), root().height() - int(frame.maxY()), int(frame.width()), int(frame.height()));
    };
    const auto list = [&] {
        std::mutex mutex;
        std::optional<CaptureService::WindowSelectionsResult> listed;
        service.availableWindowSelections([&](auto result) {
            std::lock_guard lock(mutex);
            listed = std::move(result);
        });
        EXPECT_TRUE(zentrope::testing::waitUntil([&] {
            std::lock_guard lock(mutex);
            return listed.has_value();
        }));
        return listed.value_or(std::unexpected(CaptureError::noWindow()));
    };

    // Once the manager has framed the pattern, the listed frame holds it with the decoration.
    std::optional<WindowSelection> found;
    CaptureService::WindowSelectionsResult listed;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        listed = list();
        if (!listed) return false;
        const auto it = std::ranges::find(*listed, pattern->id(), &WindowSelection::windowID);
        if (it == listed->end()) return false;
        found = *it;
        return pixels(found->frame).contains(pattern->clientFrame()) && pixels(found->frame) != pattern->clientFrame();
    }));
    EXPECT_EQ(found->label(), QStringLiteral("Fixture \u00B7 Pattern"));
    EXPECT_EQ(std::ranges::find(*listed, std::uint32_t(own->winId()), &WindowSelection::windowID), listed->end());

    const auto image = capture([&](auto done) { service.captureWindow(*found, done); });
    ASSERT_TRUE(image);
    EXPECT_EQ((*image)->size(), pixels(found->frame).size());
    const QPoint inside = pattern->clientFrame().topLeft() - pixels(found->frame).topLeft();
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(10, 10)), red);
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(290, 10)), green);
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(10, 190)), blue);

    const auto refused = capture([&](auto done) {
        service.captureWindow({std::uint32_t(own->winId()), Rect(), "", ""}, done);
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), CaptureFailure(CaptureError::noWindow()));
}

// Another application's window over half of the chosen one never shows in its capture: the
// capture holds the chosen window's own pixels, the covered half included.
TEST_F(CaptureServiceX11, AHalfCoveredWindowIsCapturedWholeWithItsOwnPixels) {
    const auto pattern = showPattern(QRect(250, 150, 300, 200));
    const QRect client = pattern->clientFrame();
    const QColor yellow(240, 220, 10);
    ForeignTestWindow cover(QRect(client.x() + 150, client.y() - 60, 400, 400), yellow, {}, QStringLiteral("Cover"),
                            QStringLiteral("Other"));
    ASSERT_TRUE(cover.waitUntilShown());
    cover.raise();
    ASSERT_TRUE(cover.clientFrame().intersects(client));
    CaptureService service;
    std::optional<WindowSelection> found;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::mutex mutex;
        std::optional<CaptureService::WindowSelectionsResult> listed;
        service.availableWindowSelections([&](auto result) {
            std::lock_guard lock(mutex);
            listed = std::move(result);
        });
        zentrope::testing::waitUntil([&] {
            std::lock_guard lock(mutex);
            return listed.has_value();
        });
        std::lock_guard lock(mutex);
        if (!listed || !*listed) return false;
        const auto it = std::ranges::find(**listed, pattern->id(), &WindowSelection::windowID);
        if (it != (*listed)->end()) found = *it;
        return found.has_value();
    }));
    const auto image = capture([&](auto done) { service.captureWindow(*found, done); });
    ASSERT_TRUE(image);
    EXPECT_FALSE(contains(**image, yellow));
    // The window's inside lies at the same place in the image as in its frame on the screen.
    const QRect frame(int(found->frame.minX()), root().height() - int(found->frame.maxY()), int(found->frame.width()),
                      int(found->frame.height()));
    ASSERT_EQ((*image)->size(), frame.size());
    const QPoint inside = client.topLeft() - frame.topLeft();
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(10, 10)), red);
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(290, 10)), green);
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(290, 190)), green);
    EXPECT_EQ((*image)->pixelColor(inside + QPoint(10, 190)), blue);
}

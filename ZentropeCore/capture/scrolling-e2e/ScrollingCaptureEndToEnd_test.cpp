// A scrolling capture of another application's long text view, by both strategies, under a
// real X server, window manager and accessibility bus: the stitched image must equal the
// application's own rendering of its whole text row for row, with the progress panel shown over
// the view, and the view and the pointer must be back where they were.

#include "AccessibilityBus.h"
#include "CaptureService.h"
#include "ScrollingCaptureRun.h"
#include "Input.h"
#include "ScrollingCaptureProgressPanel.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <signal.h>

namespace zentrope {
namespace {

using zentrope::testing::offMainThread;
using zentrope::testing::waitUntil;

// The other application, with what it printed so far.
class Fixture {
public:
    Fixture(const QString& mode, const QString& rendering, int start = 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
        process_.start(QStringLiteral(ZENTROPE_SCROLLING_FIXTURE), {mode, rendering, QString::number(start)});
    }
    ~Fixture() {
        process_.kill();
        process_.waitForFinished();
    }
    bool printed(const QString& line) const { return lines_.contains(line); }
    // The view's position as it last reported it (0 when it never moved).
    int scrollValue() const {
        for (auto it = lines_.crbegin(); it != lines_.crend(); ++it)
            if (it->startsWith(QLatin1String("scroll "))) return it->mid(7).toInt();
        return 0;
    }
    // Every position the view reported, oldest first, for a failure's message.
    std::string scrollHistory() const {
        QStringList values;
        for (const QString& line : lines_)
            if (line.startsWith(QLatin1String("scroll "))) values.append(line.mid(7));
        return values.join(QLatin1Char(' ')).toStdString();
    }
    std::int64_t processID() const { return process_.processId(); }
    void signal(int signal) const { zentrope::testing::signalProcess(process_, signal); }

private:
    QProcess process_;
    QStringList lines_;
};

// A strategy ("scrollbar" or "wheel") and where the view starts, in pixels from its top.
struct Start {
    const char* mode;
    int offset;
};

class ScrollingCaptureEndToEndBase {
protected:
    void startAccessibility() {
        if (!bus_.start()) GTEST_SKIP() << "The accessibility bus (at-spi-bus-launcher) could not be started in this session.";
    }

    // Whether the fixture showed its view and joined the accessibility bus.
    static bool isReady(const Fixture& fixture) {
        if (!waitUntil([&] { return fixture.printed(QStringLiteral("ready")); }, std::chrono::seconds(20))) return false;
        return offMainThread([&] {
            for (int attempt = 0; attempt < 100; ++attempt) {
                if (platform::Accessibility::shared()->application(fixture.processID())) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        });
    }

    zentrope::testing::AccessibilityBus bus_;
};

template <typename Parameter>
class AccessibleFixtureTest : public ::testing::TestWithParam<Parameter>, protected ScrollingCaptureEndToEndBase {
protected:
    void SetUp() override { startAccessibility(); }
};

using ScrollingCaptureEndToEnd = AccessibleFixtureTest<Start>;

// From where the view stands to its end; the view and the pointer are put back exactly.
TEST_P(ScrollingCaptureEndToEnd, StitchedImageIsTheViewsTextFromWhereItStood) {
    const QString mode = QString::fromLatin1(GetParam().mode);
    const int start = GetParam().offset;
    QTemporaryDir folder;
    const QString renderingPath = folder.filePath(QStringLiteral("rendering.png"));
    Fixture fixture(mode, renderingPath, start);
    ASSERT_TRUE(isReady(fixture)) << "the fixture did not show its view on the accessibility bus";
    const QImage rendering = QImage(renderingPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(rendering.isNull());

    auto input = platform::Input::shared();
    ASSERT_TRUE(input->warpPointer(QPoint(120, 1000)));
    const auto pointer = input->pointerLocation();

    ScrollingCaptureProgressPanel panel;
    panel.show();
    std::mutex mutex;
    std::vector<bool> visibility;
    const auto outcome = zentrope::testing::runScrollingCapture(std::chrono::seconds(180), [&](bool visible) {
        panel.setCaptureInteractionVisible(visible);
        std::lock_guard lock(mutex);
        visibility.push_back(visible);
    });
    ASSERT_TRUE(outcome);
    panel.close();

    ASSERT_TRUE(outcome->result.has_value()) << outcome->result.error().error()->localizedDescription().toStdString();
    EXPECT_EQ(outcome->scale, 1);
    const QImage stitched = (*outcome->result)->convertToFormat(QImage::Format_RGB32);
    // The scroll bar stays inside the view's frame; a web document leaves 15 points on each side
    // for the page's own scroll bar.
    const bool wheel = mode == QLatin1String("wheel");
    const int left = wheel ? 15 : 0;
    const int width = wheel ? rendering.width() - 30 : rendering.width();
    EXPECT_EQ(stitched.height(), rendering.height() - start);
    EXPECT_EQ(stitched.copy(0, 0, width, stitched.height()), rendering.copy(left, start, width, stitched.height()));
    if (HasFailure()) {
        stitched.save(folder.filePath(QStringLiteral("stitched.png")));
        folder.setAutoRemove(false);
        ADD_FAILURE() << "images kept in " << folder.path().toStdString();
    }

    EXPECT_TRUE(visibility.size() >= 2 && visibility.back());
    // The view stands where it will stay once the fixture has taken every event posted before a
    // key pressed now: it may pass through its start while it is put back, and a busy fixture
    // takes its events late.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}), 0);
    EXPECT_TRUE(waitUntil([&] { return fixture.printed(QStringLiteral("key %1").arg(int(Qt::Key_Shift))); }));
    EXPECT_EQ(fixture.scrollValue(), start) << "positions: " << fixture.scrollHistory();
    EXPECT_EQ(input->pointerLocation(), pointer);
}

INSTANTIATE_TEST_SUITE_P(BothStrategies, ScrollingCaptureEndToEnd,
                         ::testing::Values(Start{"scrollbar", 0}, Start{"wheel", 0}, Start{"scrollbar", 240},
                                           Start{"wheel", 120}, Start{"wheel", 420}),
                         [](const auto& info) {
                             return std::string(info.param.mode) + "From" + std::to_string(info.param.offset);
                         });

using ScrollingCaptureOfAStoppedApplication = AccessibleFixtureTest<const char*>;

// An application that does not answer counts as absent: the capture ends soon with no content.
TEST_P(ScrollingCaptureOfAStoppedApplication, FindsNoScrollableContent) {
    QTemporaryDir folder;
    Fixture fixture(QString::fromLatin1(GetParam()), folder.filePath(QStringLiteral("rendering.png")));
    ASSERT_TRUE(isReady(fixture));
    ASSERT_GT(fixture.processID(), 0);
    fixture.signal(SIGSTOP);

    const auto outcome = zentrope::testing::runScrollingCapture(std::chrono::seconds(60));
    fixture.signal(SIGCONT);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->result.has_value());
    // Whether its window is then scrolled by the wheel in its stead depends on where the pointer
    // rests; a window that draws nothing never scrolls. Either way nothing is delivered.
    const auto& error = outcome->result.error().error();
    ASSERT_TRUE(error) << "cancelled";
    EXPECT_TRUE(*error == CaptureError::noScrollableContent() ||
                error->localizedDescription().startsWith(QStringLiteral("The content did not scroll.")))
        << error->localizedDescription().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scrollbar, ScrollingCaptureOfAStoppedApplication, ::testing::Values("scrollbar"));

// Esc typed into the other application stops the capture once, and the application still gets it.
TEST(ScrollingCaptureProgressPanelOnTheDesktop, EscInAnotherApplicationStopsAndReachesIt) {
    QTemporaryDir folder;
    Fixture fixture(QStringLiteral("scrollbar"), folder.filePath(QStringLiteral("rendering.png")));
    ASSERT_TRUE(waitUntil([&] { return fixture.printed(QStringLiteral("ready")); }, std::chrono::seconds(20)));
    int stops = 0;
    ScrollingCaptureProgressPanel panel;
    panel.onStop = [&] { ++stops; };
    panel.show();
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(300));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    const QString escape = QStringLiteral("key %1").arg(int(Qt::Key_Escape));
    EXPECT_TRUE(waitUntil([&] { return stops > 0 && fixture.printed(escape); })) << stops;
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(stops, 1);
    panel.close();
}

} // namespace
} // namespace zentrope

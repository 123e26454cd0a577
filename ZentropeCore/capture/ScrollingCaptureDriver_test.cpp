#include "ScrollingCaptureDriver.h"

#include "ScreenGrabber.h"
#include "StillImageCapture.h"

#include "FakeAccessibility.h"
#include "FakeInput.h"
#include "FakeWindowList.h"
#include "ScrollingCaptureTarget.h"
#include "ScrollingCaptureTestImages.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace zentrope {
namespace {

using platform::AccessibleElement;
using platform::FakeAccessibleElement;

constexpr int viewportWidth = 300;
constexpr int viewportHeight = 400;
constexpr int pixelsPerClick = 60;
const Rect viewport(0, 0, viewportWidth, viewportHeight);

// Another application's view over a long page, scrolled by its scroll bar or by wheel clicks,
// with a label every 40 rows whose place follows the scrolling.
struct FakeView {
    explicit FakeView(int pageHeight, int start = 0) : page(testing::scrollingDocument(viewportWidth, pageHeight)), offset(start) {
        input->runningProcess = 42;
        input->pointer = QPoint(900, 700);
        input->onWheel = [this](int clicks) {
            // The caller's windows stand over the view when shown (the window list here never
            // lists them), and take the clicks posted then.
            if (!visibility.empty() && visibility.back()) {
                ++clicksLostToOwnWindows;
                return;
            }
            if (loses && loses(wheelPosts, clicks)) {
                ++wheelPosts;
                return;
            }
            ++wheelPosts;
            if (arrivals) {
                for (const auto& [seconds, part] : arrivals(wheelPosts - 1, clicks)) {
                    // An application takes its events in order: clicks never overtake late ones.
                    const double due = std::max(clock + seconds, timed.empty() ? 0.0 : timed.back().first);
                    if (due > clock) timed.push_back({due, part});
                    else moveTo(offset - part * pixelsPerClick);
                }
                return;
            }
            if (lag > 0) {
                late.push_back({lag, clicks});
                return;
            }
            moveTo(offset - clicks * pixelsPerClick);
        };
        bar->minimum = 0;
        bar->maximum = pageHeight - viewportHeight;
        bar->currentValue = start;
        bar->settable = true;
        bar->onValueSet = [this](double value) {
            if (!barMoves) return;
            moveTo(int(value));
            bar->currentValue = value; // scroll bars may stand between pixels
        };
        bar->movesWithValue = false;
        for (int y = 0; y < pageHeight; y += 40) {
            auto label = element->addChild(std::make_shared<FakeAccessibleElement>(QStringLiteral("l%1").arg(y), QStringLiteral("label")));
            label->titleText = QStringLiteral("line %1").arg(y);
            labels.push_back({label, y});
        }
        moveTo(start);
    }

    void moveTo(int position) {
        offset = std::clamp(position, 0, page.height() - viewportHeight);
        bar->currentValue = offset;
        for (auto& [label, y] : labels) label->bounds = QRect(10, y - offset, 100, labelsVisible ? 20 : 0);
    }

    ScrollingCaptureDriver::Result capture() {
        ++captures;
        while (!timed.empty() && timed.front().first <= clock) {
            moveTo(offset - timed.front().second * pixelsPerClick);
            timed.erase(timed.begin());
        }
        for (auto& [framesLeft, clicks] : late) {
            if (--framesLeft == 0) moveTo(offset - clicks * pixelsPerClick);
        }
        std::erase_if(late, [](const auto& clicks) { return clicks.first <= 0; });
        if (unmatched > 0 && captures > 1) {
            --unmatched;
            return testing::noise(viewportWidth, viewportHeight, captures);
        }
        return page.copy(0, offset, viewportWidth, viewportHeight);
    }

    std::unique_ptr<ScrollingCaptureTarget> target(bool events, bool lines = true) {
        auto result = std::make_unique<ScrollingCaptureTarget>(ScrollingCaptureTarget::Services{
            accessibility, input, std::make_shared<platform::FakeWindowList>(), {}, 7,
            [this](std::chrono::milliseconds) {}});
        result->quartzFrame = viewport;
        if (events) {
            result->scrollEventPID = 42;
            result->scrollEventElement = element;
            result->scrollEventUsesLines = lines;
            result->originalPointerLocation = Point(900, 700);
        } else {
            result->scrollBar = bar;
            result->minimumValue = *bar->minimum;
            result->maximumValue = *bar->maximum;
            result->originalValue = offset;
            result->scrollEventElement = element;
            result->wheelFallbackPID = 42;
        }
        return result;
    }

    ScrollingCaptureDriver driver() {
        return ScrollingCaptureDriver(environment(), [this](bool visible) { visibility.push_back(visible); });
    }

    ScrollingCaptureDriver::Environment environment() {
        ScrollingCaptureDriver::Environment environment;
        environment.captureArea = [this](const Rect&) { return capture(); };
        environment.isCapturing = [this] { return capturing; };
        environment.isCancelled = [this] { return cancelled; };
        environment.wait = [this](std::chrono::milliseconds duration) {
            waits.push_back(duration);
            clock += duration.count() / 1000.0;
            if (cancelAtWait && *cancelAtWait == duration) cancelled = true;
            return !cancelled;
        };
        environment.uptime = [this] { return clock; };
        environment.onMainThread = [this](const std::function<void()>& work) {
            if (mainThreadSilent) return false;
            work();
            return true;
        };
        return environment;
    }

    ScrollingCaptureDriver::Result run(ScrollingCaptureTarget& target, int maximumHeight = 20000) {
        return driver().captureScrolling(target, viewport, maximumHeight);
    }

    QImage expected(int height) const {
        return page.copy(0, 0, viewportWidth, height).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }

    QImage page;
    int offset = 0;
    std::shared_ptr<platform::FakeAccessibility> accessibility = std::make_shared<platform::FakeAccessibility>();
    std::shared_ptr<platform::FakeInput> input = std::make_shared<platform::FakeInput>();
    std::shared_ptr<FakeAccessibleElement> bar =
        std::make_shared<FakeAccessibleElement>(QStringLiteral("bar"), AccessibleElement::scrollBarRole);
    std::shared_ptr<FakeAccessibleElement> element =
        std::make_shared<FakeAccessibleElement>(QStringLiteral("page"), AccessibleElement::webAreaRole, QRect(0, 0, 300, 400));
    std::vector<std::pair<std::shared_ptr<FakeAccessibleElement>, int>> labels;
    bool barMoves = true;
    bool labelsVisible = true;
    int unmatched = 0;
    int captures = 0;
    bool capturing = true;
    bool cancelled = false;
    bool mainThreadSilent = false;
    std::optional<std::chrono::milliseconds> cancelAtWait;
    double clock = 100;
    std::vector<std::chrono::milliseconds> waits;
    std::vector<bool> visibility;
    int clicksLostToOwnWindows = 0;
    // Wheel posts (counted from 0) that never reach the view: a window that stood over it a
    // moment ago, or a view that stopped taking the wheel.
    std::function<bool(int post, int clicks)> loses;
    int wheelPosts = 0;
    // A busy application: clicks move the view only after this many more frames were taken.
    int lag = 0;
    // Or, per wheel post (counted from 0), the parts of its clicks, each with the seconds it
    // comes after.
    std::function<std::vector<std::pair<double, int>>(int post, int clicks)> arrivals;
    std::vector<std::pair<double, int>> timed; // when, clicks
    std::vector<std::pair<int, int>> late; // frames left, clicks
};

// Hidden around every step, shown between steps and at the end.
void expectAlternatingVisibility(const std::vector<bool>& calls) {
    ASSERT_FALSE(calls.empty());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], i % 2 == 1) << i;
}

TEST(ScrollingCaptureDriver, ScrollBarTargetGivesTheWholePageAndGoesBack) {
    FakeView view(2000, 0);
    auto target = view.target(false);
    const auto result = view.run(*target);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, view.expected(2000));
    expectAlternatingVisibility(view.visibility);
    EXPECT_EQ(view.bar->valuesSet.back(), 0);
    EXPECT_EQ(view.offset, 0);
}

TEST(ScrollingCaptureDriver, ScrollBarAboveTheMaximumHeightGivesTheFirstFrameCut) {
    FakeView view(2000, 0);
    auto target = view.target(false);
    const auto result = view.run(*target, 300);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, view.expected(300));
    EXPECT_EQ(view.bar->valuesSet, std::vector<double>{0});
    EXPECT_TRUE(view.input->events.empty());
}

// A scroll bar that does not move the view on the first step (GTK's, for one) hands the run to
// wheel events at once; both are put back at the end.
TEST(ScrollingCaptureDriver, ScrollBarThatDoesNotMoveTheViewGoesOnByWheel) {
    for (bool valueMoves : {false, true}) {
        FakeView view(2000, 0);
        view.barMoves = false;
        if (valueMoves) view.bar->onValueSet = [&view](double value) { view.bar->currentValue = value; };
        auto target = view.target(false);
        const auto result = view.run(*target);
        ASSERT_TRUE(result.has_value()) << valueMoves;
        EXPECT_EQ(*result, view.expected(2000)) << valueMoves;
        EXPECT_EQ(view.offset, 0) << valueMoves;
        EXPECT_EQ(view.bar->valuesSet.back(), 0) << valueMoves;
        EXPECT_EQ(view.input->pointer, QPoint(900, 700)) << valueMoves;
        EXPECT_TRUE(view.visibility.back()) << valueMoves;
    }
}

// A capture that never scrolled is no scrolling capture: it says so, and nothing moved.
TEST(ScrollingCaptureDriver, ARunThatNeverScrolledSaysSo) {
    const struct {
        const char* name;
        bool events;
        int start;
    } cases[] = {
        {"scroll bar at its end, and wheel events move nothing either", false, 1600},
        {"wheel target at its end", true, 800},
    };
    for (const auto& c : cases) {
        FakeView view(c.events ? 1200 : 2000, c.start);
        auto target = view.target(c.events);
        const auto result = view.run(*target);
        ASSERT_FALSE(result.has_value()) << c.name;
        ASSERT_TRUE(result.error().error()) << c.name;
        EXPECT_TRUE(result.error().error()->localizedDescription().startsWith(QStringLiteral("The content did not scroll.")))
            << c.name;
        EXPECT_EQ(view.offset, c.start) << c.name;
        EXPECT_TRUE(view.visibility.back()) << c.name;
    }
}

// A window outside the accessibility interface: a title bar above the view and buttons below it
// that never move, or a title bar repainted once as the window comes forward, and a scroll bar
// beside the view whose thumb moves its own way, alone or with a collapsed side panel's handle
// beyond it at the window's edge, or with a panel wider than the view that stays put (a list
// beside the details of its selected row), or a view in a focus ring that turns dark, and a
// title bar that turns active, once its application is active (Tk's text view). One step shows
// which rows and columns move with the scroll; the capture holds those alone.
TEST(ScrollingCaptureDriver, AWindowFoundWithoutAccessibilityFindsItsViewportFromTheFrames) {
    constexpr int title = 30;
    constexpr int buttons = 50;
    constexpr int bar = 12;
    const struct {
        int start;
        bool repainted;
        int panel; // the side panel's width
        int ring;  // the focus ring's width
    } cases[] = {{0, false, 0, 0}, {120, false, 0, 0}, {0, true, 0, 0}, {0, false, 40, 0}, {0, false, 360, 0}, {0, false, 0, 2}};
    for (const auto& [start, repainted, panel, ring] : cases) {
        const int windowWidth = ring + viewportWidth + ring + bar + panel;
        const int windowHeight = title + ring + viewportHeight + ring + buttons;
        FakeView view(1500, start);
        const QImage inactiveTop = testing::band(windowWidth, title, 1);
        const QImage activeTop = testing::band(windowWidth, title, 3);
        int frames = 0;
        const QImage bottom = testing::band(windowWidth, buttons, 2);
        // Frames are asked for in bottom-left points of a window standing at the origin.
        const auto window = [&](const Rect& rect) -> ScrollingCaptureDriver::Result {
            const bool active = ring > 0 ? view.input->isApplicationActive(42) : repainted && ++frames > 1;
            QImage image(windowWidth, windowHeight, QImage::Format_RGB32);
            image.fill(QColor(200, 200, 200));
            QPainter painter(&image);
            painter.drawImage(0, 0, active ? activeTop : inactiveTop);
            if (ring > 0)
                painter.fillRect(0, title, viewportWidth + 2 * ring, viewportHeight + 2 * ring,
                                 active ? QColor(0, 0, 0) : QColor(217, 217, 217));
            painter.drawImage(ring, title + ring, view.page.copy(0, view.offset, viewportWidth, viewportHeight));
            const int side = viewportWidth + 2 * ring;
            painter.fillRect(side, title + view.offset * viewportHeight / 1500, bar, 60, QColor(90, 90, 90));
            if (panel > 0) painter.drawImage(side + bar, title, testing::band(panel, viewportHeight, 4));
            painter.drawImage(0, windowHeight - buttons, bottom);
            painter.end();
            return image.copy(int(rect.minX()), windowHeight - int(rect.maxY()), int(rect.width()), int(rect.height()));
        };
        auto target = view.target(true);
        target->scrollEventElement = nullptr;
        target->findsViewportFromFrames = true;
        target->quartzFrame = Rect(0, 0, windowWidth, windowHeight);
        ScrollingCaptureDriver::Environment environment = view.environment();
        environment.captureArea = window;
        ScrollingCaptureDriver driver(std::move(environment), nullptr);
        const auto result = driver.captureScrolling(*target, Rect(0, 0, windowWidth, windowHeight), 20000);
        SCOPED_TRACE(panel);
        ASSERT_TRUE(result.has_value()) << start << " " << result.error().error()->localizedDescription().toStdString();
        // A focus ring's sides stand still beside the content, as a view's blank margin would.
        QImage expected(viewportWidth + 2 * ring, 1500 - start, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(ring, 0, view.page.copy(0, start, viewportWidth, 1500 - start));
        EXPECT_EQ(*result, expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied)) << start;
        EXPECT_EQ(target->quartzFrame, Rect(0, title + ring, viewportWidth + 2 * ring, viewportHeight)) << start;
        EXPECT_EQ(view.offset, start) << start;
        // No element shows movement, so no step waits for one: only the end, before its step is
        // sent again, and a last step that came out short are looked at once more.
        const auto lookedAgain = std::count(view.waits.begin(), view.waits.end(), ScrollingCaptureDriver::retryPause);
        EXPECT_GE(lookedAgain, 1) << start;
        EXPECT_LE(lookedAgain, 2) << start;
    }
}

// A busy application takes its clicks late. A window known by its frames is taken once it
// shows it took them, not after a fixed pause, and so is every measurement while it is put back:
// a frame from before the clicks looks as still as a settled one.
TEST(ScrollingCaptureDriver, AWindowThatTakesItsClicksLateIsTakenOnceItAnswers) {
    for (int start : {0, 150}) {
        FakeView view(1500, start);
        view.lag = 3;
        auto target = view.target(true);
        target->scrollEventElement = nullptr;
        target->findsViewportFromFrames = true;
        const auto result = view.run(*target);
        ASSERT_TRUE(result.has_value()) << start << " " << result.error().error()->localizedDescription().toStdString();
        EXPECT_EQ(*result, view.page.copy(0, start, viewportWidth, 1500 - start).convertToFormat(QImage::Format_RGBA8888_Premultiplied))
            << start;
        EXPECT_TRUE(view.late.empty()) << start;
        EXPECT_LE(std::abs(view.offset - start), pixelsPerClick / 2) << start << ": " << view.offset;
        EXPECT_EQ(std::count(view.waits.begin(), view.waits.end(), ScrollingCaptureDriver::lineEventPause), 0) << start;
    }
}

// A view that falls behind the wheel mid-capture: a step that stops part way and takes the rest
// of its clicks later, and a step that shows nothing until after it was sent again. The late
// clicks and the next ones together must not move the view past the frames' overlap.
TEST(ScrollingCaptureDriver, AViewThatFallsBehindTheWheelIsNeverMovedPastTheOverlap) {
    using Arrivals = std::vector<std::pair<double, int>>;
    struct Case {
        const char* name;
        std::function<Arrivals(int post, int clicks)> arrivals;
    };
    // The third step's clicks. A step waits a second for the view to answer, looks again after
    // the retry pause, then is sent again, twice.
    const auto third = [](double late) {
        return [late](int post, int clicks) { return post == 2 ? Arrivals{{late, clicks}} : Arrivals{{0, clicks}}; };
    };
    const std::vector<Case> cases{
        {"one click at once, the rest after the step was looked at again",
         [](int post, int clicks) { return post == 2 ? Arrivals{{0, -1}, {1.4, clicks + 1}} : Arrivals{{0, clicks}}; }},
        {"all after the step was sent again", third(2.2)},
        {"all after it was sent twice", third(3.5)},
    };
    for (const Case& c : cases) {
        FakeView view(2400, 0);
        view.arrivals = c.arrivals;
        auto target = view.target(true);
        target->scrollEventElement = nullptr;
        target->findsViewportFromFrames = true;
        const auto result = view.run(*target);
        if (!result) {
            ADD_FAILURE() << c.name << ": " << result.error().error()->localizedDescription().toStdString();
            continue;
        }
        EXPECT_EQ(*result, view.expected(2400)) << c.name;
    }
}

// At its end the view is asked whether it still takes the wheel: a click up that a busy view
// answers three seconds late still tells that it stands at its end.
TEST(ScrollingCaptureDriver, AViewAtItsEndThatAnswersLateStandsAtItsEnd) {
    FakeView view(1500, 0);
    bool answeredLate = false;
    view.arrivals = [&](int, int clicks) {
        const bool firstUp = clicks > 0 && !std::exchange(answeredLate, true);
        return std::vector<std::pair<double, int>>{{firstUp ? 3.0 : 0.0, clicks}};
    };
    auto target = view.target(true);
    target->scrollEventElement = nullptr;
    target->findsViewportFromFrames = true;
    const auto result = view.run(*target);
    ASSERT_TRUE(result.has_value()) << result.error().error()->localizedDescription().toStdString();
    EXPECT_EQ(*result, view.expected(1500));
    EXPECT_TRUE(answeredLate);
}

TEST(ScrollingCaptureDriver, ScrollBarTargetHalvesItsStepAfterUnmatchedFrames) {
    // The first step's three frames do not match; the half step goes on from where it began.
    FakeView view(2000, 0);
    view.unmatched = 3;
    auto target = view.target(false);
    const auto result = view.run(*target);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, view.expected(2000));
    EXPECT_EQ(std::vector<double>(view.bar->valuesSet.begin(), view.bar->valuesSet.begin() + 3),
              (std::vector<double>{160, 0, 80}));

    // Frames that never match end with the match error once the step is too small.
    FakeView never(2000, 0);
    never.unmatched = 1000;
    auto stuck = never.target(false);
    const auto failed = never.run(*stuck);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().error()->localizedDescription(),
              "Zentrope could not match the scrolling frames. Custom canvases, video, and animated content are not supported.");
    EXPECT_TRUE(never.visibility.back());
    EXPECT_EQ(never.offset, 0);
}

TEST(ScrollingCaptureDriver, WheelTargetsGiveTheWholePageAndScrollBack) {
    for (bool lines : {true, false}) {
        FakeView view(1200, 0);
        auto target = view.target(true, lines);
        const auto result = view.run(*target);
        ASSERT_TRUE(result.has_value()) << lines;
        EXPECT_EQ(*result, view.expected(1200)) << lines;
        expectAlternatingVisibility(view.visibility);
        EXPECT_EQ(view.clicksLostToOwnWindows, 0) << lines;
        EXPECT_EQ(view.offset, 0) << lines;
        EXPECT_EQ(view.input->pointer, QPoint(900, 700)) << lines;
    }
}

// Started part way down, the last step stops short at the page's end, so going back by its
// clicks overshoots; the measurement after it brings the view back to where it stood, or as near
// as whole clicks get. A click moves 60 pixels here and the page ends 800 pixels down.
TEST(ScrollingCaptureDriver, WheelTargetsStartedPartWayGoBackToWhereTheyStood) {
    const struct {
        int start;
        int tolerance;
    } cases[] = {
        {120, 0},                  // whole clicks below the top
        {140, pixelsPerClick / 2}, // whole clicks above the end, cut short there
        {150, pixelsPerClick / 2}, // neither: the nearest a click gets
    };
    for (const auto& c : cases) {
        for (bool lines : {true, false}) {
            FakeView view(1200, c.start);
            auto target = view.target(true, lines);
            const auto result = view.run(*target);
            ASSERT_TRUE(result.has_value()) << c.start << " " << lines;
            EXPECT_EQ(*result, view.page.copy(0, c.start, viewportWidth, 1200 - c.start)
                                   .convertToFormat(QImage::Format_RGBA8888_Premultiplied))
                << c.start << " " << lines;
            EXPECT_LE(std::abs(view.offset - c.start), c.tolerance) << c.start << " " << lines << ": " << view.offset;
            EXPECT_EQ(view.input->pointer, QPoint(900, 700)) << c.start << " " << lines;
        }
    }
}

TEST(ScrollingCaptureDriver, LineEventsWithoutVisibleMovementAreRetriedThenMeasured) {
    FakeView view(1200, 0);
    view.labelsVisible = false; // nothing visible moves
    auto target = view.target(true, true);
    const auto result = view.run(*target);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, view.expected(1200));
    // Twice per step sent, and once more for the unchanged view at the end before its step goes again.
    EXPECT_EQ(std::count(view.waits.begin(), view.waits.end(), ScrollingCaptureDriver::retryPause),
              2 * std::count(view.waits.begin(), view.waits.end(), ScrollingCaptureDriver::lineEventPause) + 1);
}

// A step whose clicks went astray shows nothing new. It is sent again rather than taken for the
// content's end, by either kind of wheel target.
TEST(ScrollingCaptureDriver, AStepWhoseClicksWentAstrayIsSentAgain) {
    for (bool frames : {false, true}) {
        FakeView view(1500, 0);
        view.loses = [](int post, int clicks) { return clicks < 0 && (post == 1 || post == 2); };
        auto target = view.target(true);
        if (frames) {
            target->scrollEventElement = nullptr;
            target->findsViewportFromFrames = true;
        }
        const auto result = view.run(*target);
        ASSERT_TRUE(result.has_value()) << frames << " " << result.error().error()->localizedDescription().toStdString();
        EXPECT_EQ(*result, view.expected(1500)) << frames;
        EXPECT_EQ(view.offset, 0) << frames;
        EXPECT_TRUE(view.visibility.back()) << frames;
    }
}

// A view that stops taking the wheel part way shows nothing new however often a step is sent:
// nothing tells that its content ended there, so no part of it is delivered as the whole. A view
// that still takes the wheel upwards at the same place stands at its end.
TEST(ScrollingCaptureDriver, AnUnchangedViewIsTheEndOnlyWhenItSaysSo) {
    for (bool frames : {false, true}) {
        FakeView view(3000, 0);
        view.loses = [](int post, int) { return post >= 4; };
        auto target = view.target(true);
        if (frames) {
            target->scrollEventElement = nullptr;
            target->findsViewportFromFrames = true;
        }
        const auto result = view.run(*target);
        ASSERT_FALSE(result.has_value()) << frames;
        EXPECT_EQ(result.error().error()->localizedDescription(),
                  "The content stopped scrolling before Zentrope could tell that it reached its end, so the partial capture "
                  "was discarded. Keep the pointer over the content and try again.")
            << frames;
        EXPECT_TRUE(view.visibility.back()) << frames;
    }
    // A scroll bar that follows the wheel but not to its end says so too.
    FakeView stuck(3000, 0);
    stuck.barMoves = false;
    stuck.bar->onValueSet = [&stuck](double value) { stuck.bar->currentValue = value; };
    stuck.loses = [](int post, int) { return post >= 6; };
    auto target = stuck.target(false);
    const auto result = stuck.run(*target);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().error()->localizedDescription().startsWith(QStringLiteral("The content stopped scrolling")));
}

TEST(ScrollingCaptureDriver, WheelTargetWithUnmatchedFramesUndoesItsStep) {
    FakeView view(1200, 0);
    view.unmatched = 1000;
    auto target = view.target(true, true);
    const auto result = view.run(*target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error()->localizedDescription(),
              "Zentrope could not match the scrolling frames. Custom canvases, video, and animated content are not supported.");
    EXPECT_EQ(view.visibility, (std::vector<bool>{false, true}));
    EXPECT_EQ(view.offset, 0);
}

TEST(ScrollingCaptureDriver, CancellationAndAFinishedServiceEndTheRun) {
    const struct {
        const char* name;
        bool capturing;
        std::optional<std::chrono::milliseconds> cancelAt;
    } cases[] = {
        {"cancelled during a retry wait", true, ScrollingCaptureDriver::retryPause},
        {"the service no longer capturing", false, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeView view(1200, 0);
        view.labelsVisible = false; // no movement seen: a retry follows
        view.capturing = c.capturing;
        view.cancelAtWait = c.cancelAt;
        auto target = view.target(true, true);
        const auto result = view.run(*target);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_TRUE(result.error().isCancellation()) << c.name;
        EXPECT_TRUE(view.visibility.empty() || view.visibility.back()) << c.name;
        EXPECT_EQ(view.offset, 0) << c.name;
        EXPECT_EQ(view.input->pointer, QPoint(900, 700)) << c.name;
    }
}

TEST(ScrollingCaptureDriver, EventStepIsSixTenthsOfTheViewport) {
    const std::pair<double, std::int32_t> cases[] = {{100, 60}, {300, 180}, {701, 421}, {50, 40}};
    for (const auto& [height, step] : cases) EXPECT_EQ(ScrollingCaptureDriver::eventStep(height), step) << height;
}

TEST(ScrollingCaptureDriver, SettledAreaWaitsForTheViewToStop) {
    const struct {
        int movingFrames;
        int frames;
    } cases[] = {{0, 2}, {3, 4}, {1000, 49}};
    for (const auto& c : cases) {
        FakeView view(2000, 0);
        int frames = 0;
        QImage last;
        int elapsed = 0;
        ScrollingCaptureDriver::Environment environment;
        environment.captureArea = [&](const Rect&) -> ScrollingCaptureDriver::Result {
            if (frames++ < c.movingFrames) view.moveTo(view.offset + 10);
            last = view.page.copy(0, view.offset, viewportWidth, viewportHeight);
            return last;
        };
        environment.isCancelled = [] { return false; };
        environment.wait = [&](std::chrono::milliseconds duration) {
            elapsed += int(duration.count());
            return true;
        };
        environment.uptime = [&] { return elapsed / 1000.0; };
        ScrollingCaptureDriver driver(std::move(environment), nullptr);
        const auto settled = driver.captureSettledArea(viewport);
        ASSERT_TRUE(settled.has_value());
        // A view that never stops gives its newest frame once 2.4 s have passed.
        EXPECT_EQ(*settled, last) << c.movingFrames;
        EXPECT_EQ(frames, c.frames) << c.movingFrames;
    }
}

// A main thread that never gets to hiding the caller's windows ends the run with the
// did-not-answer error instead of waiting for ever, and the view goes back all the same.
TEST(ScrollingCaptureDriver, AMainThreadThatDoesNotAnswerEndsTheRun) {
    for (bool events : {false, true}) {
        FakeView view(2000, 0);
        view.mainThreadSilent = true;
        auto target = view.target(events);
        const auto result = view.run(*target);
        ASSERT_FALSE(result.has_value()) << events;
        EXPECT_EQ(result.error(), CaptureFailure(StillImageCapture::error(platform::GrabError::busy))) << events;
        EXPECT_EQ(view.offset, 0) << events;
    }
}

} // namespace
} // namespace zentrope

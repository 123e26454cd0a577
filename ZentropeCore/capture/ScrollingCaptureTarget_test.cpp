/*
 * Checks how a scrolling capture chooses what to scroll, drives it and puts it back, using fake
 * accessibility, input and window services in place of a real desktop. A test arranges the fakes
 * in Desktop, asks frontmost() for a target and compares the result. Target and test share the
 * fakes, so a change made after the target was found still affects it. EventTarget starts one
 * stage later, with a scroll area that has no bar and is therefore driven by wheel events. There
 * the order of calls matters: scrollDown leaves a step pending, which is confirmed, discarded or
 * undone, and restore goes back over whatever is pending or confirmed.
 */
#include "ScrollingCaptureTarget.h"

#include "FakeAccessibility.h"
#include "FakeInput.h"
#include "FakeWindowList.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::AccessibleElement;
using platform::FakeAccessibility;
using platform::FakeAccessibleElement;
using platform::FakeInput;
using platform::FakeWindowList;
using Event = FakeInput::Event;

// The two process numbers must differ: the search treats elements and windows differently
// depending on whether they belong to the captured application, to this program or to a third
// process.
constexpr std::int64_t otherApp = 42;
constexpr std::int64_t ownApp = 7;

std::shared_ptr<FakeAccessibleElement> element(QString id, std::optional<QString> role, QRect frame) {
    auto result = std::make_shared<FakeAccessibleElement>(std::move(id), std::move(role), frame);
    // Every element starts out in the captured application's process, because one of another
    // process under the pointer is ignored. Tests that need a foreign element change the pid
    // afterwards.
    result->pid = otherApp;
    return result;
}

// The defaults describe a bar that can really scroll: settable, with a range of 0 to 1000 and
// standing at 100. Cases then take away one property at a time to see when the bar stops being
// usable.
std::shared_ptr<FakeAccessibleElement> scrollBar(QRect frame, double minimum = 0, double maximum = 1000, double value = 100) {
    auto bar = element(QStringLiteral("bar"), AccessibleElement::scrollBarRole, frame);
    bar->settable = true;
    bar->minimum = minimum;
    bar->maximum = maximum;
    bar->currentValue = value;
    return bar;
}

// Another application with one window, and the services a target uses, all fakes. Pixels and
// points are the same (no displays given).
struct Desktop {
    Desktop() {
        application->pid = otherApp;
        application->titleText = QStringLiteral("Reader");
        // The window is linked twice, as a child of the application and as its focused window. The
        // second link is the one the search depends on: without a focused window no target is
        // found, even when the focus lies in a scroll area.
        application->addChild(window);
        application->window = window;
        accessibility->focused = application;
        accessibility->applications = {application};
        // Wheel steps succeed only while the target's process counts as running. Setting this to
        // another number later makes scrollDown fail.
        input->runningProcess = otherApp;
        input->pointer = QPoint(5, 5);
    }

    ScrollingCaptureTarget::Services services() {
        // The pause callback holds a plain pointer to this Desktop, so the Desktop must outlive
        // each target made from it and must not be moved meanwhile. Pauses are noted rather than
        // slept, which keeps the tests quick and lets them count the waits.
        return {accessibility, input, windows, {}, ownApp,
                [this](std::chrono::milliseconds pause) { pauses.push_back(pause); }};
    }
    std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError> frontmost() {
        return ScrollingCaptureTarget::frontmost(services());
    }

    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeInput> input = std::make_shared<FakeInput>();
    std::shared_ptr<FakeWindowList> windows = std::make_shared<FakeWindowList>();
    std::shared_ptr<FakeAccessibleElement> application = element(QStringLiteral("app"), QStringLiteral("application"), {});
    std::shared_ptr<FakeAccessibleElement> window =
        element(QStringLiteral("window"), QStringLiteral("frame"), QRect(0, 0, 1200, 900));
    std::vector<std::chrono::milliseconds> pauses;
};

// The strip removed is the bar's width, whether the bar lies inside the frame or beside it: 400 -
// 15 = 385 wide and, with trimBottom, 300 - 15 = 285 high. With trimLeft the strip goes on both
// sides, so 800 becomes 770 and the left edge moves from 10 to 25.
TEST(ScrollingCaptureTarget, UnobscuredScrollFrame) {
    const struct {
        Rect frame;
        Rect bar;
        bool trimContained, trimBottom, trimLeft;
        Rect result;
    } cases[] = {
        // A scroll area with its 15-point bar inside loses the bar's strip on the right and bottom.
        {{0, 0, 400, 300}, {385, 0, 15, 300}, true, true, false, {0, 0, 385, 285}},
        // Other views keep a frame that holds their scroll bar.
        {{0, 0, 400, 300}, {385, 0, 15, 300}, false, true, false, {0, 0, 400, 300}},
        // A bar outside the view is trimmed anyway.
        {{0, 0, 400, 300}, {400, 0, 15, 300}, false, true, false, {0, 0, 385, 285}},
        // A web area loses the overlay scroller's width on both sides.
        {{10, 20, 800, 600}, {795, 20, 15, 600}, true, false, true, {25, 20, 770, 600}},
        // Strips are at most 32 points; what would leave less than 100 points is not trimmed.
        {{0, 0, 400, 300}, {340, 0, 60, 300}, true, false, false, {0, 0, 368, 300}},
        {{0, 0, 110, 300}, {95, 0, 15, 300}, true, true, false, {0, 0, 110, 300}},
    };
    // The last case shows that trimming is all or nothing. Its width would fall to 110 - 15 = 95,
    // below 100, and the height then stays at 300 too, although 285 would have been large enough.
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollingCaptureTarget::unobscuredScrollFrame(c.frame, c.bar, c.trimContained, c.trimBottom, c.trimLeft),
                  c.result)
            << c.frame.width() << " " << c.bar.minX();
    }
}

// A candidate wins only if it is strictly smaller, so an equal frame leaves the current one in
// place and the first found is kept. An empty frame is refused even when there is nothing to
// compare it with.
TEST(ScrollingCaptureTarget, PrefersTheSmallerEventFrame) {
    const struct {
        Rect candidate;
        std::optional<Rect> current;
        bool prefer;
    } cases[] = {{{0, 0, 200, 200}, std::nullopt, true},
                 {{0, 0, 200, 200}, Rect(0, 0, 300, 200), true},
                 {{0, 0, 300, 200}, Rect(0, 0, 300, 200), false},
                 {{0, 0, 0, 200}, std::nullopt, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollingCaptureTarget::shouldPreferEventScrollFrame(c.candidate, c.current), c.prefer);
    }
}

TEST(ScrollingCaptureTarget, FocusedViewWithASettableScrollBar) {
    Desktop desktop;
    // The view's role is a scroll area, so the 15-point bar inside it costs a strip on the right
    // and one at the bottom: 400 by 300 becomes 385 by 285.
    auto view = desktop.window->addChild(element(QStringLiteral("view"), AccessibleElement::scrollAreaRole, QRect(100, 50, 400, 300)));
    view->scrollBar = scrollBar(QRect(485, 50, 15, 300), 10, 2010, 250);
    auto text = view->addChild(element(QStringLiteral("text"), QStringLiteral("text"), QRect(100, 50, 385, 1000)));
    // The focus is on the text, which has no scroll bar of its own. The target must still be the
    // view around it, with the view's visible height and not the text's 1000 points.
    desktop.application->focus = text;

    const auto target = desktop.frontmost();
    ASSERT_TRUE(target.has_value());
    const ScrollingCaptureTarget& t = **target;
    EXPECT_FALSE(t.usesScrollEvents());
    EXPECT_EQ(t.quartzFrame, Rect(100, 50, 385, 285));
    EXPECT_EQ(t.minimumValue, 10);
    EXPECT_EQ(t.maximumValue, 2010);
    EXPECT_EQ(t.originalValue, 250);
    EXPECT_EQ(t.applicationName, QStringLiteral("Reader"));
    EXPECT_EQ(desktop.accessibility->prompts, 0);
}

// A settable bar with a real range is driven by value whatever the role of its view. When the bar
// is unusable the role decides: a web area gets events in points, a scroll area events in lines,
// and other roles give no target. A missing maximum still leaves a range if the minimum is missing
// as well, but not if the minimum is 1.
TEST(ScrollingCaptureTarget, ScrollBarsThatCannotScrollMakeEventTargetsOfWebAndScrollAreas) {
    const struct {
        const char* name;
        QString role;
        std::optional<double> minimum, maximum;
        bool settable;
        bool found;
        bool usesEvents;
        bool usesLines;
    } cases[] = {
        {"settable", QStringLiteral("filler"), 0.0, 500.0, true, true, false, false},
        {"empty range in a web area", AccessibleElement::webAreaRole, 0.0, 0.0, true, true, true, false},
        {"empty range in a scroll area", AccessibleElement::scrollAreaRole, 0.0, 0.0, true, true, true, true},
        {"empty range elsewhere", QStringLiteral("filler"), 0.0, 0.0, true, false, false, false},
        {"no maximum above a minimum of 1", QStringLiteral("filler"), 1.0, std::nullopt, true, false, false, false},
        {"no maximum", QStringLiteral("filler"), std::nullopt, std::nullopt, true, true, false, false},
        {"read-only", AccessibleElement::webAreaRole, 0.0, 500.0, false, true, true, false},
    };
    for (const auto& c : cases) {
        Desktop desktop;
        auto view = desktop.window->addChild(element(QStringLiteral("view"), c.role, QRect(0, 0, 600, 400)));
        auto bar = scrollBar(QRect(585, 0, 15, 400));
        bar->minimum = c.minimum;
        bar->maximum = c.maximum;
        bar->settable = c.settable;
        view->scrollBar = bar;
        desktop.application->focus = view;
        const auto target = desktop.frontmost();
        ASSERT_EQ(target.has_value(), c.found) << c.name;
        // An expected failure ends here, after its error is compared, because the checks below
        // read the target itself.
        if (!target) {
            EXPECT_EQ(target.error(), CaptureError::noScrollableContent()) << c.name;
            continue;
        }
        EXPECT_EQ((*target)->usesScrollEvents(), c.usesEvents) << c.name;
        EXPECT_EQ((*target)->scrollEventUsesLines, c.usesLines) << c.name;
        // Web content is recognised here by its events being measured in points: bar targets send
        // no events, and scroll areas count lines.
        EXPECT_EQ((*target)->isWebContent(), c.usesEvents && !c.usesLines) << c.name;
    }
}

TEST(ScrollingCaptureTarget, WebAreaWithoutScrollBarLeavesTheScrollerOnBothSides) {
    Desktop desktop;
    auto page = desktop.window->addChild(element(QStringLiteral("page"), AccessibleElement::webAreaRole, QRect(0, 80, 800, 700)));
    desktop.application->focus = page;
    // The pointer's position is recorded when the target is found, since wheel steps move the
    // pointer and restore has to bring it back.
    desktop.input->pointer = QPoint(300, 400);
    const auto target = desktop.frontmost();
    ASSERT_TRUE(target.has_value());
    // With no bar to measure, 15 points are still taken from each side: 800 - 2 * 15 = 770,
    // starting at x = 15. Top and height stay as they were.
    EXPECT_EQ((*target)->quartzFrame, Rect(15, 80, 770, 700));
    EXPECT_EQ((*target)->scrollEventPID, otherApp);
    EXPECT_EQ((*target)->originalPointerLocation, Point(300, 400));
}

TEST(ScrollingCaptureTarget, WhereTargetsAreLookedFor) {
    struct Case {
        const char* name;
        std::function<void(Desktop&)> arrange;
        std::optional<QString> viewport; // the identity of the element whose frame is the result
    };
    const auto scrollable = [](Desktop& d, QString id, QRect frame) {
        auto view = d.window->addChild(element(id, AccessibleElement::scrollAreaRole, frame));
        // QRect::right() is the last column inside the rectangle, x + width - 1, so subtracting 14
        // puts the 15-point bar flush with the edge. For a frame 300 wide at 0 that is 299 - 14 =
        // 285, and the bar ends at 300.
        view->scrollBar = scrollBar(QRect(frame.right() - 14, frame.top(), 15, frame.height()));
        return view;
    };
    const Case cases[] = {
        {"largest Accessibility target in the focused window",
         [&](Desktop& d) {
             scrollable(d, QStringLiteral("small"), QRect(0, 0, 300, 300));
             // The larger view starts at x = 300, so the comparison of left edges below tells it
             // apart from the small one at 0.
             scrollable(d, QStringLiteral("large"), QRect(300, 0, 600, 600));
         },
         QStringLiteral("large")},
        {"99 points wide is no view", [&](Desktop& d) { scrollable(d, QStringLiteral("narrow"), QRect(0, 0, 99, 600)); },
         std::nullopt},
        {"the view under the pointer",
         [&](Desktop& d) {
             auto view = scrollable(d, QStringLiteral("pointed"), QRect(0, 0, 400, 400));
             d.window->kids.clear(); // not reachable from the window
             // The callback holds the view by shared pointer, which keeps it alive after the
             // window's list of children is emptied. The hit test is then the way left to reach
             // it.
             d.application->hit = [view](QPoint) { return view; };
         },
         QStringLiteral("pointed")},
        {"an element of another process under the pointer is ignored",
         [&](Desktop& d) {
             auto view = scrollable(d, QStringLiteral("foreign"), QRect(0, 0, 400, 400));
             // Process 99 is not the captured application's 42. This is the only difference from
             // the case before, so the missing target comes from the process check.
             view->pid = 99;
             d.window->kids.clear();
             d.application->hit = [view](QPoint) { return view; };
         },
         std::nullopt},
        {"no focused window, even with a scroll area around the focus",
         [&](Desktop& d) {
             d.application->focus =
                 d.window->addChild(element(QStringLiteral("area"), AccessibleElement::scrollAreaRole, QRect(0, 0, 400, 400)));
             d.application->window = nullptr;
         },
         std::nullopt},
        {"the frontmost other window's application when this one is focused",
         [&](Desktop& d) {
             auto self = element(QStringLiteral("self"), QStringLiteral("application"), {});
             self->pid = ownApp;
             d.accessibility->focused = self;
             platform::WindowInfo own{1, {}, {}, {}, {}, ownApp, true, 0};
             own.isOwn = true;
             platform::WindowInfo panel{2, {}, {}, {}, {}, 99, true, 20, false};
             platform::WindowInfo reader{3, {}, {}, {}, {}, otherApp, true, 0, false};
             // Only process 42 is listed among the accessible applications. Finding its view shows
             // that both the own window and the panel of process 99 in front of it were passed
             // over.
             d.windows->list = {own, panel, reader};
             scrollable(d, QStringLiteral("reader"), QRect(0, 0, 400, 400));
         },
         QStringLiteral("reader")},
    };
    for (const Case& c : cases) {
        // Each case changes its desktop, so each gets a new one; a cleared window or a replaced
        // focus must not reach the next case.
        Desktop desktop;
        c.arrange(desktop);
        const auto target = desktop.frontmost();
        ASSERT_EQ(target.has_value(), c.viewport.has_value()) << c.name;
        if (!target) {
            EXPECT_EQ(target.error(), CaptureError::noScrollableContent()) << c.name;
            continue;
        }
        const auto view = std::find_if(desktop.window->kids.begin(), desktop.window->kids.end(),
                                       [&](const auto& kid) { return kid->id == *c.viewport; });
        // Cases that empty the window's children no longer have their view there to look up. All
        // of them use a view of 400 by 400 at the origin, which stands in as the expected frame.
        const QRect expected = view != desktop.window->kids.end() ? *(*view)->bounds : QRect(0, 0, 400, 400);
        EXPECT_EQ((*target)->quartzFrame.minX(), expected.x()) << c.name;
        EXPECT_EQ((*target)->quartzFrame.width(), expected.width() - 15) << c.name;
    }
}

// The desktop's assistive technologies are the person's to switch: a capture never asks for them.
TEST(ScrollingCaptureTarget, WithoutTrustTheDesktopIsLeftAsItIsAndTheCaptureFails) {
    Desktop desktop;
    desktop.accessibility->trusted = false;
    const auto target = desktop.frontmost();
    ASSERT_FALSE(target.has_value());
    // Missing permission has its own error, separate from finding nothing to scroll, so the caller
    // can tell the two situations apart.
    EXPECT_EQ(target.error(), CaptureError::accessibilityPermissionMissing());
    EXPECT_EQ(desktop.accessibility->prompts, 0);
}

// Terminals and applications outside the accessibility interface: the window under the pointer
// is scrolled by wheel events, whether the interface is off or finds nothing to scroll.
TEST(ScrollingCaptureTarget, TheWindowUnderThePointerStandsInWhereAccessibilityFindsNothing) {
    constexpr std::int64_t terminal = 55;
    const QRect terminalFrame(100, 50, 640, 480);
    platform::WindowInfo own{1, QRect(0, 0, 800, 600), {}, {}, {}, ownApp, true, 0};
    own.isOwn = true;
    const platform::WindowInfo dock{2, QRect(0, 0, 800, 600), {}, {}, {}, 99, true, 20, false};
    const platform::WindowInfo shell{3, terminalFrame, Rect(100, 50, 640, 480), {}, QStringLiteral("XTerm"), terminal, true, 0, false};
    // The copy keeps window id 3 and loses its process number. The next one differs from it only
    // by having id 4, the id for which a process can be looked up.
    platform::WindowInfo anonymous = shell;
    anonymous.processID.reset();
    platform::WindowInfo tk = anonymous;
    tk.id = 4;
    const struct {
        const char* name;
        bool trusted;
        std::vector<platform::WindowInfo> windows;
        QPoint pointer;
        std::optional<CaptureError> error; // none: the terminal's window is the target
    } cases[] = {
        {"assistive technologies off", false, {shell}, QPoint(300, 200), std::nullopt},
        {"nothing accessible to scroll", true, {shell}, QPoint(300, 200), std::nullopt},
        {"own windows in front are passed over", true, {own, shell}, QPoint(300, 200), std::nullopt},
        {"a dock in front is no window to scroll", true, {dock, shell}, QPoint(300, 200), CaptureError::noScrollableContent()},
        {"the pointer over no window", true, {shell}, QPoint(20, 20), CaptureError::noScrollableContent()},
        {"off, and the pointer over no window", false, {shell}, QPoint(20, 20), CaptureError::accessibilityPermissionMissing()},
        // Tk and MuPDF name no process; the X server knows it.
        {"a window that names no process", false, {tk}, QPoint(300, 200), std::nullopt},
        {"a window of no known process", false, {anonymous}, QPoint(300, 200), ScrollingCaptureTarget::unknownWindowProcess()},
    };
    for (const auto& c : cases) {
        Desktop desktop;
        desktop.accessibility->trusted = c.trusted;
        desktop.windows->list = c.windows;
        desktop.input->pointer = c.pointer;
        // The lookup is filled in for every case, but knows only window 4. A window with id 3 and
        // no process number therefore stays unknown and is refused, because there would be no
        // process to send events to.
        desktop.windows->clientProcesses = {{tk.id, terminal}};
        const auto target = desktop.frontmost();
        EXPECT_EQ(desktop.accessibility->prompts, 0) << c.name;
        ASSERT_EQ(target.has_value(), !c.error.has_value()) << c.name;
        if (c.error) {
            EXPECT_EQ(target.error(), *c.error) << c.name;
            continue;
        }
        const ScrollingCaptureTarget& found = **target;
        // The whole window is the frame, with no strip taken for a scroll bar, since nothing is
        // known about where one might be.
        EXPECT_EQ(found.quartzFrame, Rect(100, 50, 640, 480)) << c.name;
        EXPECT_EQ(found.scrollEventPID, terminal) << c.name;
        EXPECT_TRUE(found.findsViewportFromFrames && found.scrollEventUsesLines && !found.scrollEventElement) << c.name;
        // The name comes from the window entry; the accessible application on this desktop is
        // called Reader.
        EXPECT_EQ(found.applicationName, QStringLiteral("XTerm")) << c.name;
        EXPECT_EQ(found.originalPointerLocation, Point(300, 200)) << c.name;
    }
}

// In line mode 40 points make a line, cut towards zero but never to nothing: -100 gives -2, -39
// still gives -1, and 0 gives 1. Three lines make a wheel click, so -600 becomes -15 lines and -5
// clicks. In point mode the amount is the offset itself, and clicks are rounded, with at least
// one: -300 at 120 a click is -2.5 and gives -3, while 50 gives 1.
TEST(ScrollingCaptureTarget, BrowserScrollEvents) {
    const struct {
        std::int32_t offset;
        bool lines;
        std::int32_t amount;
        int clicks;
    } cases[] = {
        {-39, true, -1, -1}, {-40, true, -1, -1}, {-100, true, -2, -1}, {120, true, 3, 1},
        {0, true, 1, 1},     {-600, true, -15, -5}, {-300, false, -300, -3}, {50, false, 50, 1},
    };
    for (const auto& c : cases) {
        const ScrollWheelEvent event = ScrollingCaptureTarget::makeBrowserScrollEvent({3, 4}, c.offset, c.lines);
        EXPECT_EQ(event.amount, c.amount) << c.offset;
        EXPECT_EQ(event.continuous, c.lines ? 0 : 1) << c.offset;
        EXPECT_EQ(event.location, Point(3, 4));
        EXPECT_EQ(event.clicks(ScrollingCaptureTarget::pointsPerWheelClick), c.clicks) << c.offset;
    }
}

// Wheel events go to whatever lies under their location, so a spot covered by one of our own
// windows would not reach the content. The centre is used if it is free, otherwise the nearest
// free point; in the third case (250, 450) is 200 points from the centre.
TEST(ScrollingCaptureTarget, ScrollEventLocationAvoidsOwnWindows) {
    const Rect frame(0, 0, 900, 900);
    const struct {
        std::vector<Rect> excluding;
        Point location;
    } cases[] = {
        {{}, {450, 450}},
        {{Rect(300, 300, 300, 300)}, {450, 250}},                      // the panel over the centre: just above it
        {{Rect(300, 0, 300, 900), Rect(0, 0, 300, 400)}, {250, 450}},  // the nearest free point, not the first
        {{Rect(-10, -10, 1000, 1000)}, {450, 450}},                    // nothing free: the centre
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollingCaptureTarget::scrollEventLocation(frame, c.excluding), c.location);
    // Where the person pointed, under a panel of ours: the free point nearest the pointer.
    EXPECT_EQ(ScrollingCaptureTarget::scrollEventLocation(frame, {Rect(400, 400, 400, 400)}, Point(700, 700)), Point(850, 650));
}

struct EventTarget {
    EventTarget() {
        // The page has no scroll bar, which makes the target an event target counting lines. Wheel
        // events go to its centre, (0 + 300, 100 + 250) = (300, 350).
        page = desktop.window->addChild(element(QStringLiteral("page"), AccessibleElement::scrollAreaRole, QRect(0, 100, 600, 500)));
        desktop.application->focus = page;
        // The pointer starts outside the page, so moving it back to this place cannot be confused
        // with the position used for scrolling.
        desktop.input->pointer = QPoint(700, 20);
        auto found = desktop.frontmost();
        EXPECT_TRUE(found.has_value());
        target = std::move(*found);
    }
    // Adds a label that can serve as a fixed mark in the content. Its id is numbered by the
    // children already present, so ids stay distinct even when two labels share a title. The y
    // value is a desktop position: the page shows 100 to 600.
    std::shared_ptr<FakeAccessibleElement> anchor(QString title, int y, int height = 20) {
        auto label = page->addChild(element(QStringLiteral("label %1").arg(page->kids.size()), QStringLiteral("label"),
                                            QRect(10, y, 100, height)));
        label->titleText = title;
        return label;
    }
    // Declared before the target so that it is destroyed after it, since the target's pause
    // callback points into this Desktop.
    Desktop desktop;
    std::shared_ptr<FakeAccessibleElement> page;
    std::unique_ptr<ScrollingCaptureTarget> target;
};

// scrollDown notes where the anchors stand, and observedScrollDisplacement compares that with
// where they are now. The median distance is taken and multiplied by the scale: moves of 10, 20
// and 30 points give 20, or 40 pixels at scale 2.
TEST(ScrollingCaptureTarget, MeasuresMovementFromAnchorsThatAppearOnce) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> moves; // top before, top after (points)
        double scale;
        std::optional<int> pixels;
    } cases[] = {
        {"median of three", {{300, 290}, {400, 380}, {500, 470}}, 2, 40},
        {"upper middle of two", {{300, 290}, {400, 380}}, 1, 20},
        {"half a point is no movement", {{300, 300}}, 1, std::nullopt},
        {"anchors leaving the viewport are not counted", {{300, 90}}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EventTarget fixture;
        std::vector<std::shared_ptr<FakeAccessibleElement>> anchors;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            anchors.push_back(fixture.anchor(QStringLiteral("line %1").arg(i), c.moves[i].first));
        }
        // Two alike elements give no anchor: they cannot be told apart.
        fixture.anchor(QStringLiteral("twin"), 200);
        auto twin = fixture.anchor(QStringLiteral("twin"), 250);
        // The anchors must be in place before this call and moved only after it, because the step
        // remembers their positions as it is sent.
        ASSERT_TRUE(fixture.target->scrollDown(300));
        for (std::size_t i = 0; i < c.moves.size(); ++i) anchors[i]->bounds->moveTop(c.moves[i].second);
        // One twin moves 150 points, far more than the others. Were it counted in the first case,
        // the upper middle of 10, 20, 30 and 150 would be 30, giving 60 pixels in place of 40.
        twin->bounds->moveTop(100);
        EXPECT_EQ(fixture.target->observedScrollDisplacement(c.scale), c.pixels) << c.name;
    }
}

// The application is brought forward, and given time to come, only when it is not active:
// every step of a long capture would wait for it otherwise.
TEST(ScrollingCaptureTarget, LineTargetsAreActivatedOnlyWhenNotActive) {
    EventTarget fixture;
    // 250 points are 6 whole lines of 40, which make 2 clicks. Downward clicks are negative.
    ASSERT_TRUE(fixture.target->scrollDown(250));
    // Sent again before it was confirmed, the step grows.
    ASSERT_TRUE(fixture.target->scrollDown(250));
    EXPECT_EQ(fixture.target->pendingScrollOffset, 500);
    const std::vector<Event> expected = {
        {Event::Kind::activation, {}, 0, otherApp},
        {Event::Kind::warp, QPoint(300, 350)},
        {Event::Kind::motion, QPoint(300, 350)},
        {Event::Kind::wheel, QPoint(300, 350), -2},
        {Event::Kind::warp, QPoint(300, 350)},
        {Event::Kind::motion, QPoint(300, 350)},
        {Event::Kind::wheel, QPoint(300, 350), -2},
    };
    EXPECT_EQ(fixture.desktop.input->events, expected);
    EXPECT_EQ(fixture.desktop.pauses, std::vector<std::chrono::milliseconds>{ScrollingCaptureTarget::activationPause});
    // A step is pending, yet a line target names no distance for it: how far a line moves is up to
    // the application, so it has to be measured.
    EXPECT_EQ(fixture.target->requestedDisplacement(1), std::nullopt);

    // Another window came forward meanwhile.
    fixture.desktop.input->activeProcess = 0;
    ASSERT_TRUE(fixture.target->scrollDown(250));
    // The first two steps left seven events, 0 to 6, so index 7 is the first event of this one:
    // the renewed activation.
    EXPECT_EQ(fixture.desktop.input->events[7], (Event{Event::Kind::activation, {}, 0, otherApp}));
    EXPECT_EQ(fixture.desktop.pauses.size(), 2u);

    fixture.desktop.input->runningProcess = 0;
    const auto failed = fixture.target->scrollDown(100);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().localizedDescription(), "Zentrope could not create a browser scrolling event.");
    // Three steps of 250 are pending. The refused step of 100 is not added, so a later undo will
    // not scroll back something that was never sent.
    EXPECT_EQ(fixture.target->pendingScrollOffset, 750);
}

TEST(ScrollingCaptureTarget, RestoreScrollsBackThePendingStepThenTheDistanceMeasuredThenMovesThePointerBack) {
    EventTarget fixture;
    // Steps of 3, 2 and 1 clicks confirmed, the second cut short by the content's end to one
    // click's distance, then one of 4 clicks pending.
    for (auto [asked, moved] : {std::pair{360, 360}, {240, 120}, {120, 120}}) {
        ASSERT_TRUE(fixture.target->scrollDown(asked));
        fixture.target->confirmScroll(moved * 2, 2);
    }
    EXPECT_EQ(fixture.target->confirmedScrollOffsets, (std::vector<std::int32_t>{360, 120, 120}));
    ASSERT_TRUE(fixture.target->scrollDown(480));
    // Clears the events of the downward steps, so that everything recorded from here on belongs to
    // the way back.
    fixture.desktop.input->events.clear();
    fixture.desktop.pauses.clear();

    fixture.target->restore();
    std::vector<int> wheel;
    for (const Event& event : fixture.desktop.input->events) {
        if (event.kind == Event::Kind::wheel) wheel.push_back(event.clicks);
    }
    // The pending step by its clicks, then the 600 points the steps measured at 120 a click,
    // not the 6 clicks they took.
    EXPECT_EQ(wheel, (std::vector<int>{4, 5}));
    EXPECT_EQ(fixture.desktop.input->events.back(), (Event{Event::Kind::warp, QPoint(700, 20)}));
    EXPECT_EQ(std::count(fixture.desktop.pauses.begin(), fixture.desktop.pauses.end(), ScrollingCaptureTarget::scrollBackPause), 2);
    // Nothing is left to undo, so the same distance cannot be scrolled back a second time.
    EXPECT_TRUE(fixture.target->confirmedScrollOffsets.empty());
    EXPECT_FALSE(fixture.target->pendingScrollOffset);
}

// The way back falls short (here its clicks land elsewhere) and the view no longer shares rows
// with its first frame: it is stepped up until it does, then set right by measurement.
TEST(ScrollingCaptureTarget, RestoreStepsUntilTheFirstFrameMatches) {
    EventTarget fixture;
    constexpr int pixelsPerClick = 100;
    constexpr int viewport = 500;
    int position = 0;
    int posts = 0;
    // Simulates the content: clicks down are negative and raise the position, and it cannot go
    // above the top. The count advances only for upward clicks, so the steps down all arrive and
    // just the first post of restore is lost.
    fixture.desktop.input->onWheel = [&](int clicks) {
        // The first post on the way back goes astray.
        if (clicks > 0 && posts++ == 0) return;
        position = std::max(0, position - clicks * pixelsPerClick);
    };
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(fixture.target->scrollDown(360));
        fixture.target->confirmScroll(3 * pixelsPerClick, 1);
    }
    ASSERT_EQ(position, 900);
    int measured = position;
    int measures = 0;
    fixture.target->restore([&] {
        ++measures;
        ScrollingCaptureTarget::Measure measure;
        // An offset is reported only while the view still shares rows with the first frame, here
        // below 500 * 19 / 20 = 475. At 900 there is none, so restore has to go on without knowing
        // the distance.
        if (position < viewport * 19 / 20) measure.offsetFromStart = position;
        measure.moved = position != measured;
        // Movement is judged against the previous measurement, not the start, so the position is
        // remembered on each call.
        measured = position;
        return measure;
    });
    EXPECT_EQ(position, 0);
    // The limit on measurements makes sure the way back ends after a few rounds and does not creep
    // upwards click by click.
    EXPECT_LE(measures, 6);
    EXPECT_EQ(fixture.desktop.input->pointer, QPoint(700, 20));
}

TEST(ScrollingCaptureTarget, PendingStepsAreUndoneOrForgotten) {
    EventTarget fixture;
    ASSERT_TRUE(fixture.target->scrollDown(360));
    fixture.target->discardUnmovedScroll();
    fixture.desktop.input->events.clear();
    // The discarded step did not move the content, so undoing it would scroll past the starting
    // place. No event may be sent.
    fixture.target->undoPendingScroll();
    EXPECT_TRUE(fixture.desktop.input->events.empty());

    ASSERT_TRUE(fixture.target->scrollDown(360));
    fixture.target->undoPendingScroll();
    EXPECT_EQ(fixture.desktop.input->events.back(), (Event{Event::Kind::wheel, QPoint(300, 350), 3}));
    EXPECT_FALSE(fixture.target->pendingScrollOffset);
    EXPECT_TRUE(fixture.target->pendingAnchorPositions.empty());

    // One pixel at scale 2 is half a point; it is recorded as 1, not lost as 0, and this works
    // with no step pending.
    fixture.target->confirmScroll(1, 2);
    EXPECT_EQ(fixture.target->confirmedScrollOffsets, std::vector<std::int32_t>{1});
}

TEST(ScrollingCaptureTarget, ScrollBarValues) {
    Desktop desktop;
    auto view = desktop.window->addChild(element(QStringLiteral("view"), QStringLiteral("filler"), QRect(0, 0, 600, 400)));
    auto bar = scrollBar(QRect(585, 0, 15, 400), 0, 1000, 300);
    view->scrollBar = bar;
    desktop.application->focus = view;
    auto target = std::move(*desktop.frontmost());

    EXPECT_EQ(target->currentValue(), 300);
    // Values outside the bar's range are brought to its nearest end before they are set: 5000
    // becomes 1000 and -5 becomes 0.
    ASSERT_TRUE(target->setValue(5000));
    ASSERT_TRUE(target->setValue(-5));
    EXPECT_EQ(bar->valuesSet, (std::vector<double>{1000, 0}));
    target->restore();
    // A bar target goes back by setting the value it had when it was found, whatever was set in
    // between.
    EXPECT_EQ(bar->valuesSet.back(), 300);

    // The three failures are told apart by their messages: a bar that refuses a value, a bar whose
    // value can no longer be read, and a target with no bar at all.
    bar->acceptsValues = false;
    EXPECT_EQ(target->setValue(10).error().localizedDescription(),
              "Zentrope lost control of the scrollable content. Keep the target app open and try again.");
    bar->currentValue.reset();
    EXPECT_EQ(target->currentValue().error().localizedDescription(),
              "Zentrope lost access to the scrollable content. Keep the target app open and try again.");
    target->scrollBar = nullptr;
    EXPECT_EQ(target->setValue(10).error().localizedDescription(),
              "This scrollable content does not expose a position value.");
}

} // namespace
} // namespace zentrope

/*
 * Exercises the capture service end to end against fakes: a painted two-display desktop, a
 * scripted window list and switchable permissions, so that image sizes, colours and grab counts
 * can be worked out by hand. Completions arrive on background threads, so the tests gather them in
 * mutex-guarded collectors and poll until enough have come. Tests about queueing block a grab
 * inside the grabber's hook, ask for more work while it is held, then release it and compare the
 * answers with the expected order. The displays, permissions and accessibility in use are
 * process-wide, which is why they are installed before use and reset afterwards.
 */
#include "CaptureService.h"

#include "FakeAccessibility.h"
#include "FakePermissions.h"
#include "FakeScreenGrabber.h"
#include "FakeWindowList.h"
#include "QtScreens.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using namespace zentrope;
using namespace zentrope::platform;

namespace {

// Two displays side by side on a desktop of 3000 × 1000 pixels: a 1000 × 500-point display at
// scale 2 on the left, and a 1000 × 800-point one at scale 1 on the right whose top is level
// with the left one's. Each display's pixels are one colour.
ScreenInfo leftDisplay() {
    ScreenInfo info = FakeScreens::display(11, Rect(0, 0, 1000, 500), 2, 500);
    // The frame in pixels is the 1000 × 500 points times the scale of 2. It must agree with the
    // red part of the painted desktop, x below 2000.
    info.pixelFrame = QRect(0, 0, 2000, 1000);
    return info;
}
ScreenInfo rightDisplay() {
    // Global points have y growing upwards, so this display spans y from -300 to 500. Its top
    // edge, -300 + 800 = 500, is the left display's 0 + 500.
    ScreenInfo info = FakeScreens::display(12, Rect(1000, -300, 1000, 800), 1, 500);
    info.pixelFrame = QRect(2000, 0, 1000, 800);
    return info;
}
QImage desktop() {
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 3000; ++x) image.setPixelColor(x, y, x < 2000 ? QColor(Qt::red) : QColor(Qt::blue));
    return image;
}

// Builds a listed window from its pixel frame. Halving gives points only at scale 2, so the two
// frames agree just for windows on the left display: pixels (100, 200, 300, 100) become (50, 100,
// 150, 50).
WindowInfo window(std::uint32_t id, QRect pixels) {
    WindowInfo info;
    info.id = id;
    info.pixelFrame = pixels;
    info.quartzFrame = Rect(pixels.x() / 2.0, pixels.y() / 2.0, pixels.width() / 2.0, pixels.height() / 2.0);
    info.isOnScreen = true;
    info.title = QStringLiteral("Window %1").arg(id);
    return info;
}

// Collects what the completions report, from whatever thread.
template <typename Result>
struct Reports {
    std::mutex mutex;
    std::vector<Result> results;
    // The callback keeps a plain pointer to this collector, so the collector has to outlive the
    // capture or listing it was given to. Tests therefore wait for the report before it goes out
    // of scope.
    auto callback() {
        return [this](Result result) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(result));
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return results.size();
    }
    // Polls through count(), which lets go of the mutex between polls so that the reporting thread
    // can get in. The result is copied out rather than moved, leaving the stored reports intact
    // for a later count.
    Result waitForFirst() {
        EXPECT_TRUE(zentrope::testing::waitUntil([&] { return count() > 0; }));
        std::lock_guard lock(mutex);
        return results.front();
    }
};
using ImageReports = Reports<CaptureService::ImageResult>;
using ListReports = Reports<CaptureService::WindowSelectionsResult>;

class CaptureServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer at (1500, 0) lies within the right display, x 1000 to 2000 and y -300 to
        // 500, so a full-display capture should come out blue.
        screens = std::make_shared<FakeScreens>(std::vector<ScreenInfo>{leftDisplay(), rightDisplay()}, Point{1500, 0});
        Screens::setCurrent(screens);
        Permissions::setCurrent(permissions);
    }
    void TearDown() override {
        // These settings outlive the test object, so they are cleared to keep the next test from
        // seeing this one's fakes.
        Screens::setCurrent(nullptr);
        Permissions::setCurrent(nullptr);
    }

    std::shared_ptr<FakeScreens> screens;
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeScreenGrabber> grabber = std::make_shared<FakeScreenGrabber>(desktop());
    std::shared_ptr<FakeWindowList> windows = std::make_shared<FakeWindowList>();
    // Declared last because it is built from the grabber and window list above, and members are
    // initialised in order of declaration. It takes the default requester, the person, which the
    // priority test relies on.
    CaptureService service{grabber, windows};
};

} // namespace

TEST_F(CaptureServiceTest, FullDisplayTakesTheDisplayUnderThePointer) {
    ImageReports reports;
    service.captureFullDisplay(reports.callback());
    const auto result = reports.waitForFirst();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)->size(), QSize(1000, 800));
    EXPECT_EQ((*result)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(service.isCapturing());
}

TEST_F(CaptureServiceTest, AreaAcrossDisplaysIsComposedAtTheLargerScale) {
    ImageReports reports;
    // 100 points on each display.
    service.captureArea({Rect(900, 100, 200, 50), {}}, reports.callback());
    const auto result = reports.waitForFirst();
    ASSERT_TRUE(result) << result.error().error()->localizedDescription().toStdString();
    // The 200 × 50 points are drawn at the larger scale, 2, giving 400 × 100 pixels. The right
    // display's half is grabbed at 100 × 50 and has to be enlarged to fill its 200 × 100 share, so
    // the seam falls between columns 199 and 200.
    EXPECT_EQ((*result)->size(), QSize(400, 100));
    EXPECT_EQ((*result)->pixelColor(0, 50), QColor(Qt::red));
    EXPECT_EQ((*result)->pixelColor(199, 50), QColor(Qt::red));
    EXPECT_EQ((*result)->pixelColor(200, 50), QColor(Qt::blue));
    EXPECT_EQ((*result)->pixelColor(399, 50), QColor(Qt::blue));
    // Only the pixels the area needs, in one grab.
    EXPECT_EQ(grabber->grabs(), 1);
    // The area's top is at y = 100 + 50 = 150, which is 350 points below the shared top edge at
    // 500. That is pixel row 700 at scale 2 and row 350 at scale 1. Across, 900 points is column
    // 1800 on the left, and the right part begins at that display's first column, 2000.
    EXPECT_EQ(grabber->requestedRegions(), (std::vector<QRect>{QRect(1800, 700, 200, 100), QRect(2000, 350, 100, 50)}));
}

TEST_F(CaptureServiceTest, Failures) {
    WindowInfo own = window(5, QRect(10, 10, 100, 100));
    own.isOwn = true;
    WindowInfo hidden = window(6, QRect(10, 10, 100, 100));
    hidden.isOnScreen = false;
    // The third window is on screen and not ours, so it passes the lookup, but its pixels lie
    // outside the 3000 × 1000 desktop. It therefore fails with a different error from the windows
    // that are turned down.
    windows->list = {own, hidden, window(7, QRect(5000, 5000, 10, 10))};
    const struct {
        const char* name;
        std::function<void(CaptureService&, CaptureService::Completion)> capture;
        CaptureError expected;
    } cases[] = {
        {"closed window", [](auto& s, auto c) { s.captureWindow({99, Rect(), "", ""}, c); }, CaptureError::noWindow()},
        {"own window", [](auto& s, auto c) { s.captureWindow({5, Rect(), "", ""}, c); }, CaptureError::noWindow()},
        {"window off screen", [](auto& s, auto c) { s.captureWindow({6, Rect(), "", ""}, c); }, CaptureError::noWindow()},
        {"window off the desktop", [](auto& s, auto c) { s.captureWindow({7, Rect(), "", ""}, c); },
         CaptureError::unavailable("Zentrope could not capture the selected window.")},
        {"area off every display", [](auto& s, auto c) { s.captureArea({Rect(5000, 5000, 10, 10), {}}, c); },
         CaptureError::noDisplay()},
    };
    // The cases share one service, and each waits for its answer before the next begins, so this
    // also shows that a failed capture leaves the service usable.
    for (const auto& c : cases) {
        ImageReports reports;
        c.capture(service, reports.callback());
        const auto result = reports.waitForFirst();
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), CaptureFailure(c.expected)) << c.name;
    }

    grabber->failure = GrabError::timedOut;
    ImageReports timedOut;
    service.captureFullDisplay(timedOut.callback());
    EXPECT_EQ(timedOut.waitForFirst().error(),
              CaptureFailure(CaptureError::unavailable("Screen capture failed: The X server did not answer within 10 seconds.")));
    // Our own main thread that did not hide our windows is not blamed on the server.
    grabber->failure = GrabError::busy;
    ImageReports busy;
    service.captureFullDisplay(busy.callback());
    EXPECT_EQ(busy.waitForFirst().error(),
              CaptureFailure(CaptureError::unavailable(
                  "Screen capture failed: Zentrope was too busy to hide its own windows within 10 seconds.")));

    // The grabber is still set to fail as busy here, so getting the permission error shows that
    // the missing permission wins over what a grab would have reported.
    permissions->screenCapture = false;
    ImageReports refused;
    service.captureFullDisplay(refused.callback());
    EXPECT_EQ(refused.waitForFirst().error(), CaptureFailure(CaptureError::screenRecordingPermissionMissing()));
}

// Agents ask for several captures at once: each waits its turn and is answered once, in order.
TEST_F(CaptureServiceTest, CapturesWaitTheirTurnUpToABound) {
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<bool> first = true;
    grabber->onGrab = [&entered, &first, released] {
        // Only the first grab blocks. Later ones must return early, because setting the same
        // promise twice throws.
        if (!first.exchange(false)) return;
        entered.set_value();
        released.wait();
    };
    std::mutex mutex;
    std::vector<std::pair<std::size_t, CaptureService::ImageResult>> answers;
    const auto answer = [&](std::size_t index) {
        return [&, index](CaptureService::ImageResult result) {
            std::lock_guard lock(mutex);
            answers.emplace_back(index, std::move(result));
        };
    };
    const auto answered = [&] {
        std::lock_guard lock(mutex);
        return answers.size();
    };
    service.captureFullDisplay(answer(0));
    // From here the first capture is known to be running rather than queued. It counts towards the
    // bound, so the loop below adds 31 more to reach 32.
    entered.get_future().wait();
    for (std::size_t index = 1; index < CaptureService::maximumPendingCaptures; ++index) {
        // Alternating the two kinds gives neighbouring answers different image sizes, so a result
        // delivered to the wrong completion would show up below.
        if (index % 2) service.captureArea({Rect(900, 100, 200, 50), {}}, answer(index));
        else service.captureFullDisplay(answer(index));
    }
    EXPECT_EQ(answered(), 0u) << "nothing is refused within the bound";
    // One over the bound is refused at once, on this thread.
    ImageReports over;
    service.captureFullDisplay(over.callback());
    // Counted without waiting, since a refusal has to be reported before the call returns. The
    // held grab keeps the queue full in the meantime.
    ASSERT_EQ(over.count(), 1u);
    EXPECT_EQ(over.results.front().error(), CaptureFailure(CaptureError::unavailable("Another capture is already in progress.")));
    EXPECT_TRUE(service.isCapturing());

    release.set_value();
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return answered() == CaptureService::maximumPendingCaptures; }));
    // Leaves time for a surplus answer to arrive, so that the exact count after it can catch a
    // completion called twice.
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    std::lock_guard lock(mutex);
    ASSERT_EQ(answers.size(), CaptureService::maximumPendingCaptures);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        EXPECT_EQ(answers[index].first, index) << "answered in the order asked";
        ASSERT_TRUE(answers[index].second) << index;
        EXPECT_EQ((*answers[index].second)->size(), index % 2 ? QSize(400, 100) : QSize(1000, 800));
    }
    // The refused capture adds no grab: 32 accepted, 32 grabbed.
    EXPECT_EQ(grabber->grabs(), int(CaptureService::maximumPendingCaptures));
    EXPECT_FALSE(service.isCapturing());
}

TEST_F(CaptureServiceTest, CancelEndsTheRunningCaptureAndThoseWaiting) {
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    // Unlike the hook in the test above, this one has no first-time guard, as just one grab is
    // expected while it is installed.
    grabber->onGrab = [&entered, released] {
        entered.set_value();
        released.wait();
    };
    ImageReports running, waiting;
    service.captureFullDisplay(running.callback());
    entered.get_future().wait();
    service.captureFullDisplay(waiting.callback());
    // Cancelled while the grab is still blocked, so the first capture is certainly running and the
    // second certainly waiting. Releasing first would let either of them finish normally.
    service.cancel();
    release.set_value();
    EXPECT_TRUE(running.waitForFirst().error().isCancellation());
    EXPECT_TRUE(waiting.waitForFirst().error().isCancellation());
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(running.count() + waiting.count(), 2u);
    EXPECT_EQ(grabber->grabs(), 1) << "a capture cancelled while it waited grabs nothing";

    // Accepted again afterwards; a cancel with nothing running changes nothing.
    grabber->onGrab = nullptr;
    service.cancel();
    ImageReports third;
    service.captureFullDisplay(third.callback());
    EXPECT_TRUE(third.waitForFirst());
}

// Holds the first grab until released (at the latest when it goes, so that a failed test leaves
// the capture thread free), so that the captures asked for meanwhile wait their turn.
struct HeldGrab {
    // The hook owns everything it uses through shared pointers and a shared future, and captures
    // nothing of this object. It stays installed in the grabber after the holder is gone, where it
    // simply returns. The promise sits behind a shared pointer because a std::function must be
    // copyable.
    explicit HeldGrab(FakeScreenGrabber& grabber) {
        grabber.onGrab = [entered = std::make_shared<std::promise<void>>(std::move(entered_)),
                          released = released_.get_future().share(), first = std::make_shared<std::atomic<bool>>(true)] {
            if (!first->exchange(false)) return;
            entered->set_value();
            released.wait();
        };
    }
    ~HeldGrab() { release(); }
    void waitUntilHeld() { held_.wait(); }
    void release() {
        // Tests release explicitly and the destructor does so again. The flag makes the second
        // call do nothing, where a second set_value would throw.
        if (!std::exchange(isReleased_, true)) released_.set_value();
    }

private:
    std::promise<void> entered_;
    // Taken during member initialisation, before the constructor body moves the promise away. The
    // future stays tied to the state that moves with it, so waiting still works.
    std::future<void> held_ = entered_.get_future();
    std::promise<void> released_;
    bool isReleased_ = false;
};

// The order in which completions of any service arrived, by their labels.
struct AnswerOrder {
    std::mutex mutex;
    std::vector<std::pair<std::string, CaptureService::ImageResult>> answers;
    // Several services can be given completions from the same object, which puts their answers
    // into one sequence. It must outlive every capture it labelled.
    CaptureService::Completion labelled(std::string label) {
        return [this, label](CaptureService::ImageResult result) {
            std::lock_guard lock(mutex);
            answers.emplace_back(label, std::move(result));
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return answers.size();
    }
    std::vector<std::string> labels() {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const auto& answer : answers) result.push_back(answer.first);
        return result;
    }
};

// Agents' captures never keep the person waiting: the person's capture runs next, before every
// agent capture that was already waiting, of any agent's service.
TEST_F(CaptureServiceTest, ThePersonsCaptureGoesBeforeWaitingAgentCaptures) {
    HeldGrab hold(*grabber);
    // The agents share the fixture's grabber, and captures of all services take turns, so the
    // single held grab stalls the person's service as well.
    CaptureService agent(grabber, windows, CaptureService::Requester::agent);
    CaptureService otherAgent(grabber, windows, CaptureService::Requester::agent);
    AnswerOrder order;
    agent.captureFullDisplay(order.labelled("agent 1"));
    hold.waitUntilHeld();
    agent.captureFullDisplay(order.labelled("agent 2"));
    otherAgent.captureArea({Rect(900, 100, 200, 50), {}}, order.labelled("other agent"));
    agent.captureFullDisplay(order.labelled("agent 3"));
    service.captureArea({Rect(900, 100, 200, 50), {}}, order.labelled("person 1"));
    service.captureFullDisplay(order.labelled("person 2"));
    hold.release();
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return order.count() == 6; }));
    // The first agent capture was already running, so it is not overtaken. The person's two then
    // go in the order asked, followed by the agents' three in the order asked across both
    // services.
    EXPECT_EQ(order.labels(),
              (std::vector<std::string>{"agent 1", "person 1", "person 2", "agent 2", "other agent", "agent 3"}));
    for (const auto& [label, result] : order.answers) EXPECT_TRUE(result) << label;
}

// One capture cancelled alone (an agent's call that was cancelled) is dropped before it grabs;
// the scrolling capture's Stop ends that capture and no other.
TEST_F(CaptureServiceTest, CancellingOneCaptureLeavesTheOthers) {
    auto accessibility = std::make_shared<FakeAccessibility>();
    // Without trust, a scrolling capture that began would fail with the permission error, so a
    // cancellation can be told apart from one that started.
    accessibility->trusted = false;
    Accessibility::setShared(accessibility);
    HeldGrab hold(*grabber);
    AnswerOrder order;
    std::mutex mutex;
    std::optional<CaptureService::ImageResult> scrolled;
    service.captureFullDisplay(order.labelled("running"));
    hold.waitUntilHeld();
    const CaptureService::Ticket dropped = service.captureFullDisplay(order.labelled("dropped"));
    service.captureScrolling(20000, nullptr, [&](CaptureService::ImageResult result, double) {
        std::lock_guard lock(mutex);
        scrolled = std::move(result);
    });
    service.captureFullDisplay(order.labelled("kept"));
    service.cancel(dropped);
    service.cancelScrolling();
    hold.release();
    ASSERT_TRUE(zentrope::testing::waitUntil([&] {
        std::lock_guard lock(mutex);
        return order.count() == 3 && scrolled;
    }));
    Accessibility::setShared(nullptr);
    // A cancelled waiting capture is answered when its turn comes: "dropped" arrives after
    // "running", not at the moment of the cancel.
    EXPECT_EQ(order.labels(), (std::vector<std::string>{"running", "dropped", "kept"}));
    EXPECT_TRUE(order.answers[0].second);
    EXPECT_TRUE(order.answers[1].second.error().isCancellation());
    EXPECT_TRUE(order.answers[2].second);
    // Not the missing accessibility it would otherwise have met: it never began.
    EXPECT_TRUE(scrolled->error().isCancellation());
    // The two grabs are those of "running" and "kept".
    EXPECT_EQ(grabber->grabs(), 2) << "the cancelled captures grabbed nothing";
    // A ticket of a capture that has finished changes nothing.
    service.cancel(dropped);
    ImageReports after;
    service.captureFullDisplay(after.callback());
    EXPECT_TRUE(after.waitForFirst());
}

TEST_F(CaptureServiceTest, ScrollingFailsWithoutAccessibility) {
    auto accessibility = std::make_shared<FakeAccessibility>();
    accessibility->trusted = false;
    Accessibility::setShared(accessibility);
    std::mutex mutex;
    std::vector<std::pair<CaptureService::ImageResult, double>> results;
    const auto collect = [&](CaptureService::ImageResult result, double scale) {
        std::lock_guard lock(mutex);
        results.emplace_back(std::move(result), scale);
    };
    service.captureScrolling(20000, nullptr, collect);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !results.empty();
    }));
    Accessibility::setShared(nullptr);
    EXPECT_EQ(results.front().first.error(), CaptureFailure(CaptureError::accessibilityPermissionMissing()));
    // A scrolling capture that fails before it has an image still passes a scale, and that scale
    // is 1.
    EXPECT_EQ(results.front().second, 1);
    // The failure is only reported; the capture does not itself ask the user for access.
    EXPECT_EQ(accessibility->prompts, 0);
}

TEST_F(CaptureServiceTest, WindowListing) {
    WindowInfo own = window(1, QRect(0, 0, 400, 400));
    own.isOwn = true;
    windows->list = {own};
    ListReports onlyOwn;
    service.availableWindowSelections(onlyOwn.callback());
    // Our own window is filtered out, and the empty list that remains is reported as an error
    // rather than as a success with no entries.
    EXPECT_EQ(onlyOwn.waitForFirst().error(), CaptureError::noWindow());

    // The order of the list is kept, so window 2 comes first. Quartz measures y downwards from the
    // top and selections measure it upwards, so its y becomes 500 - (100 + 50) = 350.
    windows->list = {own, window(2, QRect(100, 200, 300, 100)), window(3, QRect(0, 0, 50, 50))};
    ListReports listed;
    service.availableWindowSelections(listed.callback());
    const auto selections = listed.waitForFirst();
    ASSERT_TRUE(selections);
    ASSERT_EQ(selections->size(), 2u);
    // Quartz (50, 100, 150, 50) on a main display 500 points high.
    EXPECT_EQ(selections->front(), (WindowSelection{2, Rect(50, 350, 150, 50), "Window 2", ""}));

    windows->failure = WindowListError::connectionFailed;
    ListReports failed;
    service.availableWindowSelections(failed.callback());
    EXPECT_EQ(failed.waitForFirst().error(),
              CaptureError::unavailable("Zentrope could not list capturable windows: Zentrope could not connect to the X server."));
}

// Every caller of the listing hears back once, also those who asked while one ran, and a
// cancel of the captures silences none of them.
TEST_F(CaptureServiceTest, EveryListingCallerIsAnswered) {
    // Holds the first listing until the test opens the gate; counts the listings.
    struct SlowList final : WindowList {
        std::shared_future<void> gate;
        std::atomic<int> listings = 0;
        std::atomic<int> running = 0;
        std::atomic<bool> overlapped = false;
        std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>&) override {
            // The counter is above zero on entry only if another listing has not yet returned,
            // which is how an overlap is noticed without relying on timing.
            if (running++ > 0) overlapped = true;
            if (listings++ == 0) gate.wait();
            --running;
            return std::vector<WindowInfo>{window(2, QRect(0, 0, 100, 100))};
        }
    };
    std::promise<void> open;
    auto list = std::make_shared<SlowList>();
    list->gate = open.get_future().share();
    CaptureService slow(grabber, list);
    // Each collector is held by pointer because its callback refers to its address and its mutex
    // cannot be moved, while the vector reallocates as it grows.
    std::vector<std::unique_ptr<ListReports>> callers;
    for (int index = 0; index < 20; ++index) {
        callers.push_back(std::make_unique<ListReports>());
        slow.availableWindowSelections(callers.back()->callback());
        // Cancels partway, with listings both running and waiting, so callers from before and
        // after the cancel are checked alike.
        if (index == 10) slow.cancel();
    }
    // Opened only after all 20 calls are in, so none of them can have been answered by a listing
    // that finished early.
    open.set_value();
    for (const auto& caller : callers) EXPECT_TRUE(caller->waitForFirst());
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    for (const auto& caller : callers) EXPECT_EQ(caller->count(), 1u);
    // The callers who came while the first listing ran shared the one after it.
    EXPECT_LE(list->listings, 2);
    // With the first listing held, at most one more may serve everyone else: 20 calls, no more
    // than 2 listings, one after the other.
    EXPECT_FALSE(list->overlapped);
}

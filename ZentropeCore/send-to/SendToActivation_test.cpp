/*
 * Checks the front test, the window state and the wait against a fake workspace, a fake
 * accessibility bus and a clock moved by hand. Deadlines follow the fake clock, while polling
 * timers and background answers run in real time, so the tests spin the event loop to let them
 * arrive. Each wait must report exactly once, whether the bus answers, the deadline passes or a
 * notice comes in.
 */
#include "SendToActivation.h"

#include "FakeAccessibility.h"
#include "FakeWorkspace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zentrope {
namespace {

using State = SendToActivation::State;
using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    SendToActivation::Clock function() {
        // The returned function points back at this object, so the FakeClock must outlive every
        // wait that uses it.
        return [this] { return now; };
    }
};

TEST(SendToActivation, InFrontIsOwningTheActiveWindow) {
    platform::FakeWorkspace workspace;
    workspace.frontmost = 7;
    workspace.active = 70;
    EXPECT_TRUE(SendToActivation::isInFront({7}, workspace));
    EXPECT_FALSE(SendToActivation::isInFront({8}, workspace));
    // One process, another of its windows: a second terminal window is not the agent's.
    EXPECT_TRUE(SendToActivation::isInFront({7, 70}, workspace));
    // The process matches but window 71 is not the active 70, so the named window overrides the
    // process.
    EXPECT_FALSE(SendToActivation::isInFront({7, 71}, workspace));
}

TEST(SendToActivation, TheBusIsAskedOnlyOfApplicationsOnIt) {
    platform::FakeAccessibility accessibility;
    auto application = std::make_shared<platform::FakeAccessibleElement>("app");
    application->pid = 7;
    accessibility.applications = {application};
    // The application is on the bus but reports no focused window yet.
    EXPECT_EQ(SendToActivation::windowState(7, accessibility), State::inFrontWithoutWindow);
    application->window = std::make_shared<platform::FakeAccessibleElement>("window");
    EXPECT_EQ(SendToActivation::windowState(7, accessibility), State::ready);
    // A terminal that never joined the bus: its active window is all there is to know.
    application->window = nullptr;
    EXPECT_EQ(SendToActivation::windowState(8, accessibility), State::ready);
    accessibility.trusted = false;
    // With accessibility off, the same windowless application counts as ready, because the bus is
    // not consulted.
    EXPECT_EQ(SendToActivation::windowState(7, accessibility), State::ready);
}

TEST(SendToActivation, WaitsForReadinessUntilTheDeadline) {
    struct Case {
        const char* name;
        std::function<bool(std::chrono::milliseconds elapsed)> inFront;
        std::function<State(std::chrono::milliseconds elapsed)> window;
        bool expected;
        // How long the fake clock ran before the answer; the deadline is at 3000.
        std::chrono::milliseconds before;
    };
    const auto always = [](State s) { return [s](auto) { return s; }; };
    const Case cases[] = {
        {"in front and ready", [](auto) { return true; }, always(State::ready), true, 100ms},
        {"window after a while", [](auto t) { return t >= 1000ms; },
         [](auto t) { return t >= 1500ms ? State::ready : State::inFrontWithoutWindow; }, true, 1600ms},
        {"stays behind", [](auto) { return false; }, always(State::ready), false, 3000ms},
        {"windowless at the deadline", [](auto) { return true; }, always(State::inFrontWithoutWindow), true, 3000ms},
    };
    for (const Case& c : cases) {
        platform::FakeWorkspace workspace;
        FakeClock clock;
        const auto start = clock.now;
        const auto elapsed = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now - start); };
        std::vector<bool> results;
        std::chrono::milliseconds at{};
        SendToActivation::wait(
            3, 0.001, workspace, [&] { return c.inFront(elapsed()); }, [&] { return c.window(elapsed()); },
            [&](bool ready) {
                results.push_back(ready);
                at = elapsed();
            },
            clock.function());
        // Forty steps of 100 ms reach 4000 ms on the fake clock, past the 3000 ms deadline, so a
        // wait that never reports ends the loop and fails the size check below.
        for (int step = 0; step < 40 && results.empty(); ++step) {
            testing::spinEventLoop(20ms);
            // The clock stands still once a result is in, and each step first gives the 1 ms poll
            // and the background answer 20 ms of real time.
            if (results.empty()) clock.now += 100ms;
        }
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0], c.expected) << c.name;
        // An upper bound with one step of slack: the window that is ready at 1500 ms may be
        // reported as late as 1700 ms.
        EXPECT_LE(at, c.before + 100ms) << c.name;
        EXPECT_TRUE(workspace.observers.empty()) << c.name;
        // A notice after the end must not produce a second result.
        workspace.postActivation();
        testing::spinEventLoop(10ms);
        EXPECT_EQ(results.size(), 1u) << c.name;
    }
}

TEST(SendToActivation, NoticesRecheckAndAnUnansweredBusDoesNotHoldTheDeadline) {
    platform::FakeWorkspace workspace;
    FakeClock clock;
    bool front = false;
    std::vector<bool> results;
    // With a poll interval of 60 seconds, a prompt result can come from a notice but not from the
    // timer.
    SendToActivation::wait(
        3, 60, workspace, [&] { return front; }, [] { return State::ready; }, [&](bool r) { results.push_back(r); },
        clock.function());
    ASSERT_EQ(workspace.observers.size(), 1u);
    workspace.postActivation();
    testing::spinEventLoop(20ms);
    // The notice caused a check, but the target is still behind and the fake deadline has not
    // come.
    EXPECT_TRUE(results.empty());
    front = true;
    workspace.postActivation();
    ASSERT_TRUE(testing::waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});

    // The bus never answers; in front at the deadline is enough, and the late answer changes nothing.
    results.clear();
    // Atomic because the background thread reads it while the test thread sets it.
    std::atomic<bool> release = false;
    SendToActivation::wait(
        3, 0.001, workspace, [&] { return front; },
        [&] {
            while (!release) std::this_thread::sleep_for(1ms);
            return State::ready;
        },
        [&](bool r) { results.push_back(r); }, clock.function());
    testing::spinEventLoop(20ms);
    EXPECT_TRUE(results.empty());
    // Moves the clock exactly onto the deadline, which already counts as reached.
    clock.now += 3s;
    ASSERT_TRUE(testing::waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    // Lets the blocked background call return; its answer finds the wait finished and is dropped.
    release = true;
    testing::spinEventLoop(50ms);
    EXPECT_EQ(results.size(), 1u);

    results.clear();
    SendToActivation::wait(0, 0.02, workspace, [&] { return front; }, [] { return State::inFrontWithoutWindow; },
                           [&](bool r) { results.push_back(r); }, clock.function());
    // No event loop is spun here: a zero timeout puts the deadline at the start, so the first
    // check completes inside the call.
    EXPECT_EQ(results, std::vector<bool>{true});
}

} // namespace
} // namespace zentrope

#include "SendToActivation.h"

#include "FakeAccessibility.h"
#include "FakeWorkspace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using State = SendToActivation::State;
using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    SendToActivation::Clock function() {
        return [this] { return now; };
    }
};

TEST(SendToActivation, StateOfTheTarget) {
    platform::FakeWorkspace workspace;
    platform::FakeAccessibility accessibility;
    auto application = std::make_shared<platform::FakeAccessibleElement>("app");
    application->pid = 7;
    accessibility.applications = {application};
    EXPECT_EQ(SendToActivation::state(7, workspace, accessibility), State::behind);
    workspace.frontmost = 7;
    EXPECT_EQ(SendToActivation::state(7, workspace, accessibility), State::inFrontWithoutWindow);
    application->window = std::make_shared<platform::FakeAccessibleElement>("window");
    EXPECT_EQ(SendToActivation::state(7, workspace, accessibility), State::ready);
    application->window = nullptr;
    accessibility.trusted = false;
    EXPECT_EQ(SendToActivation::state(7, workspace, accessibility), State::ready);
}

TEST(SendToActivation, WaitsForReadinessUntilTheDeadline) {
    struct Case {
        const char* name;
        std::function<State(std::chrono::milliseconds elapsed)> state;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"ready at once", [](auto) { return State::ready; }, true},
        {"window after a while", [](auto t) { return t >= 1500ms ? State::ready : t >= 1000ms ? State::inFrontWithoutWindow : State::behind; }, true},
        {"stays behind", [](auto) { return State::behind; }, false},
        {"windowless at the deadline", [](auto) { return State::inFrontWithoutWindow; }, true},
    };
    for (const Case& c : cases) {
        platform::FakeWorkspace workspace;
        FakeClock clock;
        const auto start = clock.now;
        std::vector<bool> results;
        SendToActivation::wait(3, 0.001, workspace, [&] { return c.state(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now - start)); },
                               [&](bool ready) { results.push_back(ready); }, clock.function());
        for (int step = 0; step < 40 && results.empty(); ++step) {
            clock.now += 100ms;
            testing::spinEventLoop(5ms);
        }
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0], *c.expected) << c.name;
        EXPECT_TRUE(workspace.observers.empty()) << c.name;
        workspace.postActivation();
        testing::spinEventLoop(10ms);
        EXPECT_EQ(results.size(), 1u) << c.name;
    }
}

TEST(SendToActivation, ActivationNoticesRecheckAndAZeroTimeoutDecidesAtOnce) {
    platform::FakeWorkspace workspace;
    FakeClock clock;
    State current = State::behind;
    std::vector<bool> results;
    SendToActivation::wait(3, 60, workspace, [&] { return current; }, [&](bool r) { results.push_back(r); }, clock.function());
    ASSERT_EQ(workspace.observers.size(), 1u);
    workspace.postActivation();
    EXPECT_TRUE(results.empty());
    current = State::ready;
    workspace.postActivation();
    EXPECT_EQ(results, std::vector<bool>{true});

    results.clear();
    current = State::inFrontWithoutWindow;
    SendToActivation::wait(0, 0.02, workspace, [&] { return current; }, [&](bool r) { results.push_back(r); }, clock.function());
    EXPECT_EQ(results, std::vector<bool>{true});
}

} // namespace
} // namespace zentrope

/*
 * Tests the limit on presence changes with a clock that moves only when told and a queue kept in a
 * vector. The fixture injects both, together with a fake presence that records the requests
 * reaching it. Advancing the clock runs whatever has fallen due, cancelled work included, so the
 * tests also cover work that must do nothing.
 */
#include "DockPresence.h"

#include "FakePresence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zentrope {
namespace {

using platform::ActivationPolicy;
using platform::FakePresence;
constexpr auto regular = ActivationPolicy::regular;
constexpr auto accessory = ActivationPolicy::accessory;

// A clock the test moves and a main queue that runs scheduled work when the clock passes it.
struct DockPresenceTest : ::testing::Test {
    struct Scheduled {
        double due;
        std::function<void()> work;
    };

    std::shared_ptr<FakePresence> presence = std::make_shared<FakePresence>();
    double now = 100;
    std::vector<Scheduled> scheduled;

    void SetUp() override {
        presence->policy = accessory;
        DockPresence::reset({presence, [this] { return now; },
                             [this](double seconds, std::function<void()> work) {
                                 scheduled.push_back({now + seconds, std::move(work)});
                             }});
    }
    // Puts the default environment back, because the lambdas given in SetUp point into this
    // fixture.
    void TearDown() override { DockPresence::reset(); }

    void advance(double seconds) {
        now += seconds;
        // Due work is moved out first and run afterwards, since work that schedules more would
        // otherwise change the vector during the erase.
        std::vector<Scheduled> due;
        std::erase_if(scheduled, [&](Scheduled& item) {
            // The small allowance absorbs rounding: 100 + 0.3 + 0.69 + 0.01 need not land exactly
            // on 101.
            if (item.due > now + 1e-9) return false;
            due.push_back(std::move(item));
            return true;
        });
        for (auto& item : due) item.work();
    }
};

TEST_F(DockPresenceTest, theFirstChangeHappensAtOnceAndAMatchingRequestChangesNothing) {
    DockPresence::setActivationPolicy(accessory);
    EXPECT_TRUE(presence->requests.empty());
    DockPresence::setActivationPolicy(regular);
    EXPECT_EQ(presence->requests, std::vector{regular});
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(DockPresenceTest, aChangeWithinTheIntervalWaitsForTheRestOfIt) {
    DockPresence::setActivationPolicy(regular);
    advance(0.3);
    DockPresence::setActivationPolicy(accessory);
    EXPECT_EQ(presence->policy, regular);
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_NEAR(scheduled.front().due - now, 0.7, 1e-9);

    advance(0.69);
    EXPECT_EQ(presence->policy, regular);
    advance(0.01);
    EXPECT_EQ(presence->requests, (std::vector{regular, accessory}));
}

// The deferred change is due at 101. The request at 100.5 matches the current policy and cancels
// it, so its work runs at 102.5 without effect.
TEST_F(DockPresenceTest, aRequestForTheCurrentPolicyCancelsTheDeferredChange) {
    DockPresence::setActivationPolicy(regular);
    advance(0.2);
    DockPresence::setActivationPolicy(accessory);
    advance(0.3);
    DockPresence::setActivationPolicy(regular);
    advance(2);
    EXPECT_EQ(presence->requests, std::vector{regular});
    EXPECT_EQ(presence->policy, regular);
}

// The repeat at 100.5 returns early, so the queue still holds one item, due at 101.
TEST_F(DockPresenceTest, repeatingThePendingRequestDoesNotRescheduleIt) {
    DockPresence::setActivationPolicy(regular);
    DockPresence::setActivationPolicy(accessory);
    advance(0.5);
    DockPresence::setActivationPolicy(accessory);
    ASSERT_EQ(scheduled.size(), 1u);
    advance(0.5);
    EXPECT_EQ(presence->requests, (std::vector{regular, accessory}));
}

// Even steps ask for accessory and schedule an item, odd steps ask for regular and cancel it. With
// the final call four items are queued, and only the last still has a live flag when the clock
// jumps.
TEST_F(DockPresenceTest, aBurstEndsWithTheLastPolicyAppliedOnce) {
    DockPresence::setActivationPolicy(regular);
    for (int step = 0; step < 6; ++step) {
        advance(0.1);
        DockPresence::setActivationPolicy(step % 2 == 0 ? accessory : regular);
    }
    DockPresence::setActivationPolicy(accessory);
    advance(5);
    EXPECT_EQ(presence->requests, (std::vector{regular, accessory}));
}

// The refused request at 105 is recorded but leaves the last change time at 100, so the call at
// 105.1 has no wait left.
TEST_F(DockPresenceTest, aRefusedChangeKeepsTheLastChangeTimeSoTheNextCallTriesAtOnce) {
    DockPresence::setActivationPolicy(regular);
    advance(5);
    presence->refuses = true;
    DockPresence::setActivationPolicy(accessory);
    presence->refuses = false;
    advance(0.1);
    DockPresence::setActivationPolicy(accessory);
    EXPECT_EQ(presence->requests, (std::vector{regular, accessory, accessory}));
    EXPECT_EQ(presence->policy, accessory);
    EXPECT_TRUE(scheduled.empty());
}

} // namespace
} // namespace zentrope

/*
 * Checks that nested groups finish on a single pool thread because each wait runs its untaken
 * items itself: 3 outer items with 4 inner ones each make 12 runs.
 */
#include "TaskGroup.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace zentrope::platform {
namespace {

TEST(TaskGroup, FinishesNestedGroupsOnAPoolWithOneThread) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    std::atomic<int> ran{0};
    std::promise<void> finished;
    // The outer wait occupies the pool's only thread, as a scan on the global queue does.
    globalAsync([&] {
        TaskGroup outer;
        for (int i = 0; i < 3; ++i) {
            outer.async([&] {
                TaskGroup inner;
                for (int j = 0; j < 4; ++j) inner.async([&] { ++ran; });
                inner.wait();
            });
        }
        outer.wait();
        finished.set_value();
    });
    EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(ran.load(), 12);
    // Pool entries for items the waits already ran may still be queued; they find them taken and
    // return, which empties the pool before its size is restored.
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
}

} // namespace
} // namespace zentrope::platform

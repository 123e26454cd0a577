/*
 * Exercises the queues, timers and pools on real threads. The test bodies run on the main thread,
 * so work posted there runs only when a body turns the event loop, through waitUntil or
 * spinEventLoop. Tests that resize or fill the global pool change state the whole process shares:
 * they release what holds it, wait for it to drain, and put back a changed thread count. The pool
 * tests bound their waits where a lack of free threads would otherwise hang the run.
 */
#include "Dispatch.h"

#include "TestSupport.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zentrope::platform;
using zentrope::testing::waitUntil;

TEST(Dispatch, MainAsyncRunsLaterOnTheMainThread) {
    bool ran = false;
    bool onMain = false;
    globalAsync([&] { mainAsync([&] { onMain = isMainThread(); ran = true; }); });
    // Cannot race with the pool thread: even if the inner work is already posted, it waits for the
    // event loop, which turns only in waitUntil. Both flags are therefore used on the main thread
    // alone and need no atomics.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, SerialQueueKeepsOrderAndName) {
    SerialQueue queue(QStringLiteral("com.zentrope.test-queue"));
    std::vector<int> order;
    QString threadName;
    for (int i = 0; i < 100; ++i) queue.async([&, i] { order.push_back(i); });
    // The sync call is itself queued as item 101, so its return means the 100 before it have run
    // and `order` can be read without a lock.
    queue.sync([&] { threadName = QThread::currentThread()->objectName(); });
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(threadName, QStringLiteral("com.zentrope.test-queue"));
}

TEST(Dispatch, AQueueForBackgroundWorkGivesWayFromItsFirstItem) {
    const int ours = getpriority(PRIO_PROCESS, gettid());
    const int ourPolicy = sched_getscheduler(0);
    struct Case {
        QualityOfService qos;
        int expectedNice;
        int expectedPolicy;
    };
    // A new thread starts with its creator's nice value. Normal queues no change and keeps `ours`.
    // Utility asks for 10, which an unprivileged thread already at 15 cannot go back to, hence the
    // maximum. Background expects 19 whatever `ours` is, as no nice value is higher.
    for (const Case& c : {Case{QualityOfService::background, 19, SCHED_IDLE},
                          Case{QualityOfService::utility, std::max(ours, 10), ourPolicy},
                          Case{QualityOfService::normal, ours, ourPolicy}}) {
        SerialQueue queue(QStringLiteral("com.zentrope.test-weight"), c.qos);
        int nice = -100;
        int policy = -1;
        // Queued behind the items the constructor posted, so it reads the weight and policy after
        // they took effect.
        queue.sync([&] {
            nice = getpriority(PRIO_PROCESS, gettid());
            policy = sched_getscheduler(0);
        });
        EXPECT_EQ(nice, c.expectedNice) << int(c.qos);
        EXPECT_EQ(policy, c.expectedPolicy) << int(c.qos);
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, gettid()), ours) << "the caller keeps its own weight";
    EXPECT_EQ(sched_getscheduler(0), ourPolicy) << "the caller keeps its own policy";
}

TEST(Dispatch, DestroyingAQueueFinishesQueuedWork) {
    std::atomic<int> count{0};
    {
        SerialQueue queue(QStringLiteral("com.zentrope.test-drain"));
        // The sleeps keep items queued when the scope ends; the destructor posts its quit behind
        // them and joins the thread, so the count is final afterwards.
        for (int i = 0; i < 10; ++i) queue.async([&] { QThread::msleep(1); ++count; });
    }
    EXPECT_EQ(count.load(), 10);
}

TEST(Dispatch, DelayedWorkAndRepeatingTimer) {
    bool fired = false;
    // 0.02 s becomes 20 ms: 0.02 * 1000 + 0.5 is 20.5, cut to 20.
    mainAfter(0.02, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }));

    int ticks = 0;
    RepeatingTimer timer(std::chrono::milliseconds(5), [&] { ++ticks; });
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }));
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}

// A busy main thread makes a bounded wait give up; late work then runs or never does, as asked.
TEST(Dispatch, MainSyncWithinGivesUpOnABusyMainThread) {
    for (const LateWork late : {LateWork::dropped, LateWork::runs}) {
        SerialQueue queue(QStringLiteral("com.zentrope.test-waiter"));
        std::atomic<int> answered{-1};
        std::atomic<bool> ran{false};
        queue.async([&] {
            answered = mainSyncWithin(std::chrono::milliseconds(50), [&] { ran = true; }, late) ? 1 : 0;
        });
        // The main thread is busy until the waiter has given up.
        while (answered < 0) QThread::msleep(5);
        EXPECT_EQ(answered, 0);
        // Delivers the job left in the event queue, by now marked abandoned: `dropped` returns
        // before the work, `runs` goes on to it. It must be delivered inside this scope, because
        // the work refers to `ran`.
        zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_EQ(ran, late == LateWork::runs);
    }
    // A free main thread answers.
    std::atomic<int> answered{-1};
    globalAsync([&] { answered = mainSyncWithin(std::chrono::seconds(10), [] {}) ? 1 : 0; });
    EXPECT_TRUE(waitUntil([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 1);
}

// Each pool thread waits for items of its own, and items wait for items of theirs: with no
// thread left to take them, the waiters run them.
TEST(Dispatch, ConcurrentPerformFinishesWhenEveryPoolThreadWaits) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // Two threads for four jobs, so both can be inside a wait at once with their helpers still
    // queued.
    pool.setMaxThreadCount(2);
    std::atomic<int> ran{0};
    std::atomic<int> outerDone{0};
    std::promise<void> finished;
    for (int job = 0; job < 4; ++job) {
        globalAsync([&] {
            concurrentPerform(5, [&](int) { concurrentPerform(7, [&](int) { ++ran; }); });
            // Exactly one job sees the count reach 4, so the promise is set once; setting it twice
            // would throw.
            if (++outerDone == 4) finished.set_value();
        });
    }
    const bool done = finished.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(done);
    // Stuck jobs still refer to locals of this frame, so the process ends without unwinding it.
    if (!done) std::_Exit(1);
    EXPECT_EQ(ran.load(), 4 * 5 * 7);
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
}

TEST(Dispatch, ConcurrentPerformRunsEveryIndexOnce) {
    for (const int count : {0, 1, 3, 100}) {
        std::vector<std::atomic<int>> seen(size_t(std::max(count, 1)));
        // With 0 items the call returns at once; with 1 it starts no helper and the caller runs
        // it. The counters are atomic because indices may run on different threads.
        concurrentPerform(count, [&](int i) { ++seen[size_t(i)]; });
        for (int i = 0; i < count; ++i) EXPECT_EQ(seen[size_t(i)].load(), 1) << count << " items, index " << i;
    }
}

// What waits on another program never waits behind image work, however long that takes.
TEST(Dispatch, BlockingWorkRunsWhileTheSharedPoolIsFull) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    std::promise<void> release;
    // Shared because the lambda is stored in a std::function, which must be copyable, and a plain
    // future is not.
    std::shared_future<void> released = release.get_future().share();
    globalAsync([released] { released.wait(); });
    std::promise<bool> ranOutside;
    blockingAsync([&] { ranOutside.set_value(!QThreadPool::globalInstance()->contains(QThread::currentThread())); });
    auto result = ranOutside.get_future();
    const bool ran = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Must come before waitForDone, or the held thread would never finish and the drain would
    // block.
    release.set_value();
    EXPECT_TRUE(ran);
    // If the work never ran, get() would block here for good.
    if (ran) {
        EXPECT_TRUE(result.get());
    }
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
}

// Every thread of the shared pool is held by long work (a text read in tiles); an image encoding
// still runs on helpers of its own, not on the waiting caller alone.
TEST(Dispatch, ImageEncodingHelpersRunWhileTheSharedPoolIsBusy) {
    QThreadPool& shared = *QThreadPool::globalInstance();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < shared.maxThreadCount(); ++i) globalAsync([released] { released.wait(); });
    std::mutex mutex;
    std::set<std::thread::id> threads;
    concurrentPerform(
        8,
        [&](int) {
            // Without the pause the caller could take all eight items before a helper starts;
            // alone it would now need 160 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        },
        QualityOfService::userInitiated, Workers::imageEncoding);
    release.set_value();
    shared.waitForDone();
    EXPECT_GT(threads.size(), 1u);
}

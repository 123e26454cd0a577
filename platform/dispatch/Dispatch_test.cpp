#include "Dispatch.h"

#include "TestSupport.h"

#include <QThread>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

using namespace zentrope::platform;
using zentrope::testing::waitUntil;

TEST(Dispatch, MainAsyncRunsLaterOnTheMainThread) {
    bool ran = false;
    bool onMain = false;
    globalAsync([&] { mainAsync([&] { onMain = isMainThread(); ran = true; }); });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, SerialQueueKeepsOrderAndName) {
    SerialQueue queue(QStringLiteral("com.zentrope.test-queue"));
    std::vector<int> order;
    QString threadName;
    for (int i = 0; i < 100; ++i) queue.async([&, i] { order.push_back(i); });
    queue.sync([&] { threadName = QThread::currentThread()->objectName(); });
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(threadName, QStringLiteral("com.zentrope.test-queue"));
}

TEST(Dispatch, DestroyingAQueueFinishesQueuedWork) {
    std::atomic<int> count{0};
    {
        SerialQueue queue(QStringLiteral("com.zentrope.test-drain"));
        for (int i = 0; i < 10; ++i) queue.async([&] { QThread::msleep(1); ++count; });
    }
    EXPECT_EQ(count.load(), 10);
}

TEST(Dispatch, DelayedWorkAndRepeatingTimer) {
    bool fired = false;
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
        zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_EQ(ran, late == LateWork::runs);
    }
    // A free main thread answers.
    std::atomic<int> answered{-1};
    globalAsync([&] { answered = mainSyncWithin(std::chrono::seconds(10), [] {}) ? 1 : 0; });
    EXPECT_TRUE(waitUntil([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 1);
}

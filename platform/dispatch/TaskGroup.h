#pragma once

#include "Dispatch.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace zentrope::platform {

// Work items run on the global queue while the calling thread waits for all of them. The waiter
// runs every item no pool thread has taken yet itself, so a group waited for on a pool thread
// (a scan that itself runs on the global queue) finishes even when the pool has no thread left.
class TaskGroup {
public:
    explicit TaskGroup(QualityOfService qos = QualityOfService::userInitiated) : qos_(qos) {}
    ~TaskGroup() { wait(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void async(Work work);
    // Returns once every item has run.
    void wait();

private:
    struct Item {
        Work work;
        std::mutex mutex;
        std::condition_variable finished;
        bool taken = false;
        bool done = false;
        // Runs the work once, on whichever thread takes it first.
        void run();
    };
    QualityOfService qos_;
    std::vector<std::shared_ptr<Item>> items_;
};

} // namespace zentrope::platform

#include "TaskGroup.h"

namespace zentrope::platform {

void TaskGroup::Item::run() {
    {
        std::lock_guard lock(mutex);
        if (taken) return;
        taken = true;
    }
    work();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

void TaskGroup::async(Work work) {
    auto item = std::make_shared<Item>();
    item->work = std::move(work);
    items_.push_back(item);
    globalAsync([item] { item->run(); }, qos_);
}

void TaskGroup::wait() {
    // First every item no pool thread has taken, then the ones that are running elsewhere: the
    // waiter never sits idle while an item of its own is still queued.
    for (const auto& item : items_) item->run();
    for (const auto& item : items_) {
        std::unique_lock lock(item->mutex);
        item->finished.wait(lock, [&] { return item->done; });
    }
    items_.clear();
}

} // namespace zentrope::platform

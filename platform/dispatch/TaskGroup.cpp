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
    for (const auto& item : items_) {
        item->run();
        std::unique_lock lock(item->mutex);
        item->finished.wait(lock, [&] { return item->done; });
    }
    items_.clear();
}

} // namespace zentrope::platform

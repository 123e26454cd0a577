#include "AgentAccessNotification.h"

#include <map>

namespace zentrope {

namespace {

std::map<AgentAccessNotification::Observer, std::function<void()>>& observers() {
    static std::map<AgentAccessNotification::Observer, std::function<void()>> registered;
    return registered;
}

} // namespace

AgentAccessNotification::Observer AgentAccessNotification::observe(std::function<void()> callback) {
    static Observer next = 0;
    observers()[++next] = std::move(callback);
    return next;
}

void AgentAccessNotification::remove(Observer observer) { observers().erase(observer); }

void AgentAccessNotification::post() {
    // A copy, so an observer may remove itself or others while the post runs.
    const auto current = observers();
    for (const auto& [observer, callback] : current)
        if (observers().contains(observer)) callback();
}

} // namespace zentrope

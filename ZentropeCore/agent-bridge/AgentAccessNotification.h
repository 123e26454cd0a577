#pragma once

#include <functional>

namespace zentrope {

// "ZentropeAgentAccessDidChange": posted whenever the agent-access switch changes. Delivery is
// synchronous, so every observer has run before post() returns. Main thread only.
class AgentAccessNotification {
public:
    using Observer = int;

    static Observer observe(std::function<void()> callback);
    static void remove(Observer observer);
    static void post();
};

} // namespace zentrope

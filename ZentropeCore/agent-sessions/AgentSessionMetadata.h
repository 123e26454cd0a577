#pragma once

#include <QString>

#include <optional>

namespace zentrope {

// What an agent's own files tell about one of its processes: the current thread's title and the
// folder that thread works in (a usable folder's path).
struct AgentSessionMetadata {
    std::optional<QString> threadTitle{};
    std::optional<QString> workspacePath{};
    friend bool operator==(const AgentSessionMetadata&, const AgentSessionMetadata&) = default;
};

} // namespace zentrope

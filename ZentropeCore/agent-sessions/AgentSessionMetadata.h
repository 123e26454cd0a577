#pragma once

#include <QString>

#include <optional>

namespace zentrope {

// What an agent's own files tell about one of its processes: the current thread's title and the
// folder that thread works in (a usable folder's path).
struct AgentSessionMetadata {
    std::optional<QString> threadTitle{};
    std::optional<QString> workspacePath{};
    // The title is that of the newest thread in the process's folder, not of one the process
    // named: good for a label, no proof of which window shows the process.
    bool threadTitleIsNewestInFolder = false;
    friend bool operator==(const AgentSessionMetadata&, const AgentSessionMetadata&) = default;
};

} // namespace zentrope

#pragma once

#include "SendToMemory.h"
#include "SendToTarget.h"

#include <vector>

namespace zentrope {

// The picker's targets in order: the workflow's recent targets first, then every other by title.
struct SendToList {
    std::vector<SendToTarget> targets;
    // How many leading targets are remembered ones.
    std::size_t pinnedCount = 0;
    friend bool operator==(const SendToList&, const SendToList&) = default;

    // Applications that host a listed session are left out.
    static SendToList make(const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
                           const SendToMemory& memory);
    // The remembered kind when a target of it is listed; none opens the picker on "All".
    std::optional<SendToTarget::Kind> openingChip(const std::optional<SendToTarget::Kind>& remembered) const;
};

} // namespace zentrope

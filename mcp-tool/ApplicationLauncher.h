#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zentrope {

// Starts the application the way a login session would, detached from zentrope-mcp: a new
// session, standard streams on /dev/null, and ZENTROPE_STARTED_BY_AGENT set, which keeps it
// in the tray and makes a second instance end quietly instead of bringing the running one
// forward. True when the program was executed.
namespace ApplicationLauncher {

inline constexpr const char* startedByAgentVariable = "ZENTROPE_STARTED_BY_AGENT";

// `environment` is added to (or replaces in) the inherited environment.
bool launch(const std::string& program, const std::vector<std::pair<std::string, std::string>>& environment = {});

} // namespace ApplicationLauncher

} // namespace zentrope

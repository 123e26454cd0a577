#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zentrope {

// Where to start the application when zentrope-mcp itself has no DISPLAY, as agents often
// start their MCP servers with a pared-down environment. The user's X display is taken only
// where it is unambiguous: the running Zentrope's, else the one display that all of the user's
// processes with a display share. Several displays, or none, give no answer.
namespace XDisplayLocator {

struct Process {
    std::string name;
    // DISPLAY and XAUTHORITY as the process has them; absent ones are left out.
    std::map<std::string, std::string> environment;
};

struct Display {
    std::string display;
    // The authority file that goes with it, when every source of the display agrees on one.
    std::optional<std::string> xauthority;
    friend bool operator==(const Display&, const Display&) = default;
};

std::optional<Display> choose(const std::vector<Process>& processes);
// The processes of the real user, read from /proc (others' environments are not readable).
std::vector<Process> userProcesses();

} // namespace XDisplayLocator

} // namespace zentrope

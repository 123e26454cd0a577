#pragma once

#include <string>

namespace zentrope {

// Where the agent socket lives: <home>/.local/share/<bundle identifier>/agent.sock. Computed
// from the home folder alone (never XDG_DATA_HOME), so the application and zentrope-mcp agree
// whatever their environments say. Pure: nothing here touches the file system.
namespace AgentBridgePaths {

inline constexpr const char* socketFileName = "agent.sock";
inline constexpr const char* defaultBundleIdentifier = "com.zentrope.app";

std::string directory(const std::string& bundleIdentifier, const std::string& home);
std::string socketPath(const std::string& bundleIdentifier, const std::string& home);
// $HOME, or the password database's home folder of the real user when HOME is unset or empty.
std::string currentHome();

} // namespace AgentBridgePaths

} // namespace zentrope

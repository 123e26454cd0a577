#pragma once

#include <string>

namespace zentrope {

// The application's agent-access switch as zentrope-mcp can read it without the application:
// "zentrope.agents.enabled" in the application's settings file,
// $XDG_CONFIG_HOME/<bundle identifier>/defaults.json (~/.config when unset). On only when it
// holds true, as the application reads it; a missing or unreadable file reads as off.
namespace AgentAccessSetting {

inline constexpr const char* key = "zentrope.agents.enabled";

std::string settingsPath(const std::string& bundleIdentifier, const std::string& home);
bool isEnabled(const std::string& settingsPath);

} // namespace AgentAccessSetting

} // namespace zentrope

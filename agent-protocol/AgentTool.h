#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// The ten tools agents can call, in the order the tool list publishes them.
enum class AgentTool { listWindows, captureWindow, captureDisplay, captureArea, readText, readTable, readCode, findText, compare, redact };

namespace AgentTools {

inline constexpr std::array<AgentTool, 10> allCases{AgentTool::listWindows, AgentTool::captureWindow,
                                                    AgentTool::captureDisplay, AgentTool::captureArea,
                                                    AgentTool::readText, AgentTool::readTable,
                                                    AgentTool::readCode, AgentTool::findText,
                                                    AgentTool::compare, AgentTool::redact};

// The wire name, for example "read_text".
std::string rawValue(AgentTool tool);
// The tool whose wire name is exactly the text (case matters, nothing trimmed).
std::optional<AgentTool> fromRawValue(std::string_view raw);
// The paragraph an agent reads about the tool.
std::string summary(AgentTool tool);
// The JSON Schema of the tool's arguments, built afresh on every call.
nlohmann::json inputSchema(AgentTool tool);
// Every tool but capture_area only reads.
bool isReadOnly(AgentTool tool);

} // namespace AgentTools

} // namespace zentrope

#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// Parsing and writing of JSON that comes from or goes to another process.
namespace JsonLimits {

// Deeper nesting than any message of the bridge or of MCP needs.
inline constexpr int maximumDepth = 64;

// The parsed value, or none when the text is not valid JSON (UTF-8 included) or nests deeper
// than the limit.
std::optional<nlohmann::json> parse(std::string_view text);
// Compact, forward slashes unescaped, invalid UTF-8 replaced rather than thrown on.
std::string compact(const nlohmann::json& value);

} // namespace JsonLimits

} // namespace zentrope

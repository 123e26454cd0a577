#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// One tool call from zentrope-mcp to the application. Argument values are always text; the
// MCP server turns JSON numbers into their decimal text.
struct AgentBridgeRequest {
    std::string tool;
    std::map<std::string, std::string> arguments;

    // {"tool": …, "arguments": {…}}, compact, one line (control characters escaped).
    std::string encoded() const;
    // Any valid JSON object with a string "tool" and an object "arguments" of strings only;
    // other keys are ignored. The error names what was wrong.
    static std::expected<AgentBridgeRequest, std::string> decode(std::string_view json);

    friend bool operator==(const AgentBridgeRequest&, const AgentBridgeRequest&) = default;
};

// The one answer to a request. When `error` is present, readers ignore the other two fields.
struct AgentBridgeResponse {
    std::optional<std::string> text;
    // One PNG in standard Base64 with padding and no line breaks.
    std::optional<std::string> pngBase64;
    std::optional<std::string> error;

    static AgentBridgeResponse failure(std::string message) { return {std::nullopt, std::nullopt, std::move(message)}; }

    // Absent fields are left out (never null); no field gives "{}".
    std::string encoded() const;
    // A missing key or null reads as absent; a present key of another type fails.
    static std::expected<AgentBridgeResponse, std::string> decode(std::string_view json);

    friend bool operator==(const AgentBridgeResponse&, const AgentBridgeResponse&) = default;
};

} // namespace zentrope

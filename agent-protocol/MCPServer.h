#pragma once

#include "AgentBridgeMessage.h"
#include "AgentTool.h"

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// One input line as a caller that serves tool calls concurrently sees it.
struct MCPMessage {
    enum class Kind {
        // Nothing to answer: a notification, a response, a blank object.
        none,
        // `reply` is due at once (housekeeping, or an error).
        reply,
        // `request` goes over the bridge; its answer is `MCPServer::callReply(id, response)`.
        toolCall,
        // The agent gave up on the call whose id is `id`; that call is answered no more.
        cancellation,
    };
    Kind kind = Kind::none;
    std::string reply;
    nlohmann::json id;
    AgentBridgeRequest request;
};

// The Model Context Protocol as JSON-RPC 2.0, one message a line. Answers initialize, ping
// and the tool list itself and turns each tool call into a bridge request, which its caller
// runs and answers with callReply(). It follows the protocol's lifecycle: before initialize
// only ping is served, and initialize is served once. Image paths that are relative are taken
// from the agent's working folder (the program's own), since the application cannot know it.
// Lines are read one after another, on one thread.
class MCPServer {
public:
    static constexpr std::array<const char*, 3> supportedProtocolVersions{"2025-06-18", "2025-03-26", "2024-11-05"};
    static const std::string instructions;

    // `workingFolder` is none when it cannot be told; a relative path is then refused.
    MCPServer(std::string version, std::optional<std::string> workingFolder)
        : version_(std::move(version)), workingFolder_(std::move(workingFolder)) {}

    MCPMessage read(std::string_view line);
    // The reply line to a tool call.
    static std::string callReply(const nlohmann::json& id, const AgentBridgeResponse& response);

    // The reply to a line that is not JSON.
    static std::string parseErrorReply();

    nlohmann::json initializeResult(const std::optional<std::string>& requested) const;
    // The bridge request of a tools/call, or the reply that refuses it.
    std::expected<AgentBridgeRequest, nlohmann::json> toolRequest(const nlohmann::json& id,
                                                                  const nlohmann::json& params) const;
    static nlohmann::json toolDescription(AgentTool tool);
    static nlohmann::json error(const nlohmann::json& id, int code, const std::string& message);
    // Strings pass, numbers become their decimal text (booleans 1 and 0), the rest is dropped
    // (toolRequest has refused wrong types of the tool's own arguments before).
    static std::map<std::string, std::string> stringArguments(const nlohmann::json& arguments);
    static nlohmann::json toolResult(const AgentBridgeResponse& response);
    // A JSON number as text: integral values without a fraction, others in their shortest form.
    static std::string numberText(const nlohmann::json& number);

private:
    // The reply to a request of a session that is open, or not yet.
    nlohmann::json served(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
    // The image paths of the arguments, each taken from the working folder when relative; the
    // refusal when there is a relative one and no working folder.
    std::optional<std::string> resolvePaths(AgentTool tool, std::map<std::string, std::string>& arguments) const;

    std::string version_;
    std::optional<std::string> workingFolder_;
    bool initialized_ = false;
};

// Whether an input line holds nothing but spaces, tabs and other Unicode space separators
// (line breaks are not blank: they never reach here).
bool isBlankLine(std::string_view line);

} // namespace zentrope

// libFuzzer target: one MCP input line through the server, a tool call answered at once.

#include "MCPServer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zentrope::MCPMessage;
    // Initialized once, so that tool calls are reached too.
    static zentrope::MCPServer server = [] {
        zentrope::MCPServer initialized("0", "/work");
        initialized.read(R"({"jsonrpc":"2.0","id":0,"method":"initialize"})");
        return initialized;
    }();
    const MCPMessage message = server.read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (message.kind == MCPMessage::Kind::toolCall)
        (void)zentrope::MCPServer::callReply(message.id, {message.request.tool, std::nullopt, std::nullopt});
    (void)zentrope::isBlankLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

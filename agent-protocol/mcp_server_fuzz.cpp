// libFuzzer target: one MCP input line through the server, with a forward that answers at once.

#include "MCPServer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const zentrope::MCPServer server("0", [](const zentrope::AgentBridgeRequest& request) {
        return zentrope::AgentBridgeResponse{request.tool, std::nullopt, std::nullopt};
    });
    (void)server.handle(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)zentrope::isBlankLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

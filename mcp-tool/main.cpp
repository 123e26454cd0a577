// zentrope-mcp: an agent's MCP server over standard input and output. Each line is served
// completely, tool call included, before the next is read; only replies go to standard output.

#include "AgentBridgePaths.h"
#include "MCPServer.h"
#include "MCPToolBundle.h"
#include "MCPToolForwarder.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// A line longer than any message the bridge carries is answered as unreadable, not kept.
constexpr std::size_t maximumLineLength = 64u << 20;

// The next line without its newline (and a carriage return before it); none at end of input.
// `tooLong` is set when the line was cut at the limit and its rest skipped.
std::optional<std::string> readLine(std::FILE* input, bool& tooLong) {
    std::string line;
    tooLong = false;
    int character;
    bool any = false;
    while ((character = getc_unlocked(input)) != EOF) {
        any = true;
        if (character == '\n') break;
        if (line.size() < maximumLineLength) line.push_back(static_cast<char>(character));
        else tooLong = true;
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void writeReply(const std::string& reply) {
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main() {
    using namespace zentrope;
    // A closed socket or agent pipe must end a write with an error, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    const MCPToolBundle bundle = MCPToolBundle::locate(MCPToolBundle::runningProgramFolder());
    MCPToolForwarder forwarder(AgentBridgePaths::socketPath(bundle.bundleIdentifier, AgentBridgePaths::currentHome()),
                               bundle.application);
    const MCPServer server(bundle.version, [&forwarder](const AgentBridgeRequest& request) {
        return forwarder.forward(request);
    });

    bool tooLong = false;
    while (const std::optional<std::string> line = readLine(stdin, tooLong)) {
        if (tooLong) {
            writeReply(MCPServer::parseErrorReply());
            continue;
        }
        if (isBlankLine(*line)) continue;
        if (const std::optional<std::string> reply = server.handle(*line)) writeReply(*reply);
    }
    return 0;
}

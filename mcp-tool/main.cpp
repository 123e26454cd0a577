// zentrope-mcp: an agent's MCP server over standard input and output. Lines are read on the
// main thread and tool calls run beside it (MCPSession); only replies go to standard output,
// each through the session.

#include "AgentAccessSetting.h"
#include "AgentBridgePaths.h"
#include "MCPServer.h"
#include "MCPSession.h"
#include "MCPToolBundle.h"
#include "MCPToolForwarder.h"
#include "XDisplayLocator.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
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

zentrope::MCPToolForwarder::Environment forwarding(const zentrope::MCPToolBundle& bundle) {
    using namespace zentrope;
    const std::string home = AgentBridgePaths::currentHome();
    MCPToolForwarder::Environment environment;
    environment.socketPath = AgentBridgePaths::socketPath(bundle.bundleIdentifier, home);
    environment.application = bundle.application;
    environment.agentAccessEnabled = [settings = AgentAccessSetting::settingsPath(bundle.bundleIdentifier, home)] {
        return AgentAccessSetting::isEnabled(settings);
    };
    environment.locateDisplay = []() -> std::optional<std::pair<std::string, std::optional<std::string>>> {
        const auto display = XDisplayLocator::choose(XDisplayLocator::userProcesses());
        if (!display) return std::nullopt;
        return std::pair{display->display, display->xauthority};
    };
    return environment;
}

} // namespace

int main() {
    using namespace zentrope;
    // A closed socket or agent pipe must end a write with an error, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    const MCPToolBundle bundle = MCPToolBundle::locate(MCPToolBundle::runningProgramFolder());
    MCPToolForwarder forwarder(forwarding(bundle));
    // The agent starts zentrope-mcp in its own working folder: relative image paths start there.
    std::optional<std::string> workingFolder;
    if (char* folder = getcwd(nullptr, 0)) {
        workingFolder = folder;
        std::free(folder);
    }
    MCPServer server(bundle.version, workingFolder);
    {
        MCPSession session(
            server, [&forwarder](const AgentBridgeRequest& request, AgentBridgeCancellation& cancellation) {
                return forwarder.forward(request, cancellation);
            },
            writeReply);
        bool tooLong = false;
        while (const std::optional<std::string> line = readLine(stdin, tooLong)) {
            if (tooLong) session.refuseOversizedLine();
            else if (!isBlankLine(*line)) session.handle(*line);
        }
        // The agent has gone: the session's end cuts the calls in flight, so the application
        // closes what they opened (an area overlay) and stops their work, and waits for their
        // threads; nobody waits for their answers.
    }
    std::fflush(stdout);
    std::_Exit(0);
}

#pragma once

#include "AgentBridgeCancellation.h"
#include "MCPServer.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zentrope {

// Serves an agent's lines as they come: housekeeping is answered at once, each tool call runs
// on a thread of its own, so a long call (an area the person is still choosing, a large image
// being read) holds back neither a ping nor another call. notifications/cancelled ends the
// call it names: its exchange with the application is cut, which closes the application's
// side of the work, and the call is answered no more. Every line goes out through one lock,
// whole, one at a time. The session owns the threads of its calls: its end cuts the calls
// still running and waits for their threads.
class MCPSession {
public:
    using Forward = std::function<AgentBridgeResponse(const AgentBridgeRequest&, AgentBridgeCancellation&)>;
    // Writes one reply line (without its newline).
    using Write = std::function<void(const std::string&)>;

    // More calls at once than any agent makes; one over gets an error result at once.
    static constexpr int maximumCalls = 16;
    static inline const std::string tooManyCallsMessage =
        "zentrope-mcp is already running 16 tool calls. Wait for one to finish, then try again.";

    MCPSession(MCPServer& server, Forward forward, Write write);
    ~MCPSession();
    MCPSession(const MCPSession&) = delete;
    MCPSession& operator=(const MCPSession&) = delete;

    // Both called from the one reading thread.
    void handle(std::string_view line);
    // Answers a line that was too long to read as unreadable.
    void refuseOversizedLine();
    // Cancels every call in flight, at the end of input: nobody is left to read the answers.
    // Holds back every further line; the session's end still waits for the calls' threads.
    void close();

private:
    struct Call {
        nlohmann::json id;
        std::shared_ptr<AgentBridgeCancellation> cancellation;
        std::thread thread;
        // Answered (or cut); its thread ends without touching the session again.
        bool finished = false;
    };

    void start(nlohmann::json id, AgentBridgeRequest request);
    void finish(std::list<Call>::iterator call, const std::string& reply);
    void write(const std::string& reply);
    // Joins the threads of finished calls (all calls when `all`) and forgets those calls.
    void join(bool all);

    MCPServer& server_;
    Forward forward_;
    Write write_;
    std::mutex callsLock_;
    std::list<Call> calls_;
    std::mutex writeLock_;
    bool closed_ = false;
};

} // namespace zentrope

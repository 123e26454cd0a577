#pragma once

#include "AgentBridgeCancellation.h"
#include "AgentBridgeMessage.h"
#include "AgentBridgeSocketError.h"

#include <sys/types.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zentrope {

// The application's end of the bridge: accepts connections from processes of the same user
// only, reads one request from each, hands it to the handler and writes exactly one reply.
// An accept thread polls the listening socket; each connection is served on a thread of its
// own, so several are served at once. Connections are bounded: at most `maximumConnections`
// open at once (others get the busy answer and are closed), and a request must arrive whole
// within the connection time-out. start() and stop() are called from one thread at a time.
class AgentBridgeListener {
public:
    using Reply = std::function<void(const AgentBridgeResponse&)>;
    // Called once for every request read and decoded, on the connection's thread. The reply
    // may be called from any thread at any later time; only its first call has an effect, and
    // the connection closes through it or when the peer goes. The cancellation fires (on the
    // connection's thread) when the peer goes before the reply: the work can stop, and its
    // reply is dropped.
    using Handler = std::function<void(const AgentBridgeRequest&, Reply, std::shared_ptr<AgentBridgeCancellation>)>;

    inline static const std::string unreadableRequestMessage = "Zentrope could not read the request.";
    inline static const std::string tooManyConnectionsMessage =
        "Zentrope is already serving too many agent connections. Try again in a moment.";
    static constexpr int maximumConnections = 32;

    AgentBridgeListener(std::string path, Handler handler);
    // Stops listening.
    ~AgentBridgeListener();
    AgentBridgeListener(const AgentBridgeListener&) = delete;
    AgentBridgeListener& operator=(const AgentBridgeListener&) = delete;

    // Makes the folder (0700 for the folders it creates), replaces any file at the path, binds
    // (socket file 0600) and listens. Does nothing while listening.
    std::expected<void, AgentBridgeSocketError> start();
    // Stops accepting and removes the socket file when it is still the one bound here.
    // Accepted connections still get their replies. Does nothing while stopped.
    void stop();
    bool isListening() const { return listening_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    struct Listening;
    static void acceptLoop(const std::shared_ptr<Listening>& listening);
    // False when accepting failed for want of resources: the loop pauses before trying again.
    static bool acceptPending(const Listening& listening);

    std::string path_;
    std::shared_ptr<const Handler> handler_;
    std::shared_ptr<Listening> listening_;
    std::thread acceptThread_;
};

} // namespace zentrope

#pragma once

#include "AgentBridgeMessage.h"

#include <mutex>
#include <optional>
#include <string>

namespace zentrope {

// The one reply of an accepted connection: the first send wins, under the lock, and wakes the
// connection's thread, which writes the answer and closes the connection, so the caller never
// blocks on the socket. Later sends do nothing, and so do sends after the peer has gone.
class AgentBridgeReplyOnce {
public:
    AgentBridgeReplyOnce();
    ~AgentBridgeReplyOnce();
    AgentBridgeReplyOnce(const AgentBridgeReplyOnce&) = delete;
    AgentBridgeReplyOnce& operator=(const AgentBridgeReplyOnce&) = delete;

    void send(const AgentBridgeResponse& response);
    bool isSent() const;
    // Readable once a reply was sent (an event descriptor); -1 when none could be made.
    int wakeDescriptor() const { return wake_; }
    // The encoded reply, once sent.
    std::optional<std::string> line() const;

private:
    int wake_;
    mutable std::mutex lock_;
    bool isSent_ = false;
    std::string line_;
};

} // namespace zentrope

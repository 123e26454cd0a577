#pragma once

#include "AgentBridgeMessage.h"

#include <mutex>

namespace zentrope {

// The one reply of an accepted connection: the first send wins, under the lock; the answer is
// written and the connection closed on a thread of its own, so the caller never blocks on the
// socket. Later sends do nothing.
class AgentBridgeReplyOnce {
public:
    explicit AgentBridgeReplyOnce(int descriptor) : descriptor_(descriptor) {}
    AgentBridgeReplyOnce(const AgentBridgeReplyOnce&) = delete;
    AgentBridgeReplyOnce& operator=(const AgentBridgeReplyOnce&) = delete;

    void send(const AgentBridgeResponse& response);
    bool isSent() const;

private:
    int descriptor_;
    mutable std::mutex lock_;
    bool isSent_ = false;
};

} // namespace zentrope

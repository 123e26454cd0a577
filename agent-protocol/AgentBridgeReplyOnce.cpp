#include "AgentBridgeReplyOnce.h"

#include "AgentBridgeSocket.h"

#include <unistd.h>

#include <thread>

namespace zentrope {

void AgentBridgeReplyOnce::send(const AgentBridgeResponse& response) {
    {
        std::lock_guard guard(lock_);
        if (isSent_) return;
        isSent_ = true;
    }
    std::thread([descriptor = descriptor_, line = response.encoded()] {
        // The peer may have gone; its loss is not ours to report.
        (void)AgentBridgeSocket::writeLine(line, descriptor);
        close(descriptor);
    }).detach();
}

bool AgentBridgeReplyOnce::isSent() const {
    std::lock_guard guard(lock_);
    return isSent_;
}

} // namespace zentrope

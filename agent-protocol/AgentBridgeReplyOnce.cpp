/*
 * Keeps the first reply as encoded text under a mutex and signals an event descriptor, on which
 * another thread can wait before fetching the line.
 */
#include "AgentBridgeReplyOnce.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zentrope {

AgentBridgeReplyOnce::AgentBridgeReplyOnce() : wake_(eventfd(0, EFD_CLOEXEC)) {}

AgentBridgeReplyOnce::~AgentBridgeReplyOnce() {
    if (wake_ >= 0) close(wake_);
}

void AgentBridgeReplyOnce::send(const AgentBridgeResponse& response) {
    std::string line = response.encoded();
    {
        std::lock_guard guard(lock_);
        if (isSent_) return;
        isSent_ = true;
        line_ = std::move(line);
    }
    // An eventfd takes writes of 8 bytes. Signalling after line_ is stored means a woken thread
    // finds the reply.
    const std::uint64_t one = 1;
    if (wake_ >= 0) (void)!write(wake_, &one, sizeof one);
}

bool AgentBridgeReplyOnce::isSent() const {
    std::lock_guard guard(lock_);
    return isSent_;
}

std::optional<std::string> AgentBridgeReplyOnce::line() const {
    std::lock_guard guard(lock_);
    if (!isSent_) return std::nullopt;
    return line_;
}

} // namespace zentrope

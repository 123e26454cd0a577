#include "AgentBridgeSocketError.h"

#include <cstring>

namespace zentrope {

AgentBridgeSocketError AgentBridgeSocketError::ioFromErrno(int number) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    return io(strerror_r(number, buffer, sizeof buffer));
}

std::string AgentBridgeSocketError::errorDescription() const {
    switch (kind_) {
    case Kind::io: return text_;
    case Kind::pathTooLong: return "Zentrope's agent socket path is too long for this computer.";
    case Kind::notListening:
        return "Zentrope is not running, or AI agents are switched off in Zentrope Preferences > Advanced.";
    case Kind::messageTooLarge: return "The message to or from Zentrope was too large.";
    case Kind::invalidResponse: return "Zentrope sent an answer the helper could not read.";
    case Kind::cancelled: return "The call was cancelled.";
    }
    return {};
}

} // namespace zentrope

#include "AgentBridgeClient.h"

#include "AgentBridgeSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zentrope::AgentBridgeClient {

namespace {

// Closes the descriptor when the exchange ends, whichever way it ends; the cancellation lets go
// of it first, so that it never shuts down a descriptor number reused by then.
struct Descriptor {
    int value;
    AgentBridgeCancellation* cancellation = nullptr;
    ~Descriptor() {
        if (cancellation) cancellation->detach();
        if (value >= 0) close(value);
    }
};

} // namespace

std::expected<AgentBridgeResponse, AgentBridgeSocketError> send(const AgentBridgeRequest& request,
                                                                const std::string& socketPath, double timeout,
                                                                AgentBridgeCancellation* cancellation) {
    const auto address = AgentBridgeSocket::address(socketPath);
    if (!address) return std::unexpected(address.error());
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.value < 0) return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
    if (cancellation) {
        if (!cancellation->attach(socket.value)) return std::unexpected(AgentBridgeSocketError::cancelled());
        socket.cancellation = cancellation;
    }
    const auto cancelledOr = [cancellation](AgentBridgeSocketError error) {
        return std::unexpected(cancellation && cancellation->isCancelled() ? AgentBridgeSocketError::cancelled() : error);
    };
    // A Unix-domain connect waits, up to the send time-out, while the listener's backlog is full.
    AgentBridgeSocket::configure(socket.value, std::min<double>(timeout, AgentBridgeSocket::connectionTimeout));
    int result;
    do {
        result = connect(socket.value, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        if (errno == EAGAIN) return cancelledOr(AgentBridgeSocketError::ioFromErrno(errno));
        return cancelledOr(AgentBridgeSocketError::notListening());
    }
    AgentBridgeSocket::configure(socket.value, timeout);
    const auto written = AgentBridgeSocket::writeLine(request.encoded(), socket.value);
    if (!written && written.error().kind() != AgentBridgeSocketError::Kind::io) return cancelledOr(written.error());
    // An application that refuses the connection answers and closes before reading: its answer
    // is still there to read after the failed write.
    const auto line = AgentBridgeSocket::readLine(socket.value);
    if (!written && (!line || line->empty())) return cancelledOr(written.error());
    if (!line) return cancelledOr(line.error());
    auto response = AgentBridgeResponse::decode(*line);
    if (!response) return cancelledOr(AgentBridgeSocketError::invalidResponse());
    return *response;
}

} // namespace zentrope::AgentBridgeClient

#include "AgentBridgeClient.h"

#include "AgentBridgeSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zentrope::AgentBridgeClient {

namespace {

// Closes the descriptor when the exchange ends, whichever way it ends.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) close(value);
    }
};

} // namespace

std::expected<AgentBridgeResponse, AgentBridgeSocketError> send(const AgentBridgeRequest& request,
                                                                const std::string& socketPath, double timeout) {
    const auto address = AgentBridgeSocket::address(socketPath);
    if (!address) return std::unexpected(address.error());
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.value < 0) return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
    int result;
    do {
        result = connect(socket.value, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return std::unexpected(AgentBridgeSocketError::notListening());
    AgentBridgeSocket::configure(socket.value, timeout);
    if (auto written = AgentBridgeSocket::writeLine(request.encoded(), socket.value); !written)
        return std::unexpected(written.error());
    const auto line = AgentBridgeSocket::readLine(socket.value);
    if (!line) return std::unexpected(line.error());
    auto response = AgentBridgeResponse::decode(*line);
    if (!response) return std::unexpected(AgentBridgeSocketError::invalidResponse());
    return *response;
}

} // namespace zentrope::AgentBridgeClient

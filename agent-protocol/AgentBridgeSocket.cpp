#include "AgentBridgeSocket.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace zentrope::AgentBridgeSocket {

std::expected<sockaddr_un, AgentBridgeSocketError> address(std::string_view path) {
    if (path.size() > maximumPathLength) return std::unexpected(AgentBridgeSocketError::pathTooLong());
    sockaddr_un result;
    std::memset(&result, 0, sizeof result);
    result.sun_family = AF_UNIX;
    std::memcpy(result.sun_path, path.data(), path.size());
    return result;
}

void configure(int descriptor, double timeout) {
    const double seconds = std::isfinite(timeout) ? std::max(std::floor(timeout), 1.0) : 1.0;
    timeval value{static_cast<time_t>(std::min(seconds, 1e9)), 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

std::expected<void, AgentBridgeSocketError> writeLine(std::string_view data, int descriptor) {
    if (data.size() >= messageLimit) return std::unexpected(AgentBridgeSocketError::messageTooLarge());
    std::string buffer;
    buffer.reserve(data.size() + 1);
    buffer.append(data);
    buffer.push_back('\n');
    std::size_t written = 0;
    while (written < buffer.size()) {
        const ssize_t count = send(descriptor, buffer.data() + written, buffer.size() - written, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
        }
        written += static_cast<std::size_t>(count);
    }
    return {};
}

std::expected<std::string, AgentBridgeSocketError> readLine(int descriptor) {
    std::vector<char> chunk(readChunk);
    std::string line;
    while (true) {
        const ssize_t count = recv(descriptor, chunk.data(), chunk.size(), 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
        }
        if (count == 0) return line;
        const auto end = chunk.begin() + count;
        const auto newline = std::find(chunk.begin(), end, '\n');
        line.append(chunk.begin(), newline);
        if (newline != end) {
            if (line.size() >= messageLimit) return std::unexpected(AgentBridgeSocketError::messageTooLarge());
            return line;
        }
        if (line.size() >= messageLimit) return std::unexpected(AgentBridgeSocketError::messageTooLarge());
    }
}

} // namespace zentrope::AgentBridgeSocket

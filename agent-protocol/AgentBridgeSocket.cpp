/*
 * Does the byte work on Unix stream sockets: builds addresses, sets time-outs and moves messages
 * framed as single lines. writeLine and readLine loop because a stream may carry fewer bytes per
 * call than asked; both go on after EINTR and return other failures as error values. The time-outs
 * from configure bound a single send or recv, while the deadline given to readLine bounds the
 * whole line.
 */
#include "AgentBridgeSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace zentrope::AgentBridgeSocket {

std::expected<sockaddr_un, AgentBridgeSocketError> address(std::string_view path) {
    // Must come before the memcpy below, which has no bound of its own.
    if (path.size() > maximumPathLength) return std::unexpected(AgentBridgeSocketError::pathTooLong());
    sockaddr_un result;
    std::memset(&result, 0, sizeof result);
    result.sun_family = AF_UNIX;
    std::memcpy(result.sun_path, path.data(), path.size());
    return result;
}

void configure(int descriptor, double timeout) {
    // 0.5 becomes 1 and 2.9 becomes 2; NaN and infinity become 1. A zero would tell the socket to
    // wait without limit.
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
        // Goes on from the first unsent byte. With MSG_NOSIGNAL a vanished peer gives an EPIPE
        // error instead of a signal that would end the process.
        const ssize_t count = send(descriptor, buffer.data() + written, buffer.size() - written, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
        }
        written += static_cast<std::size_t>(count);
    }
    return {};
}

namespace {

// Whether bytes (or the end) can be read before the deadline.
bool readableBefore(int descriptor, Deadline deadline) {
    while (true) {
        // Worked out anew on each turn, so interrupted polls cannot stretch the wait. Less than
        // one whole millisecond left counts as passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = poll(&watched, 1, int(std::min<long long>(left.count(), 1 << 30)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true; // the read reports the error
    }
}

} // namespace

std::expected<std::string, AgentBridgeSocketError> readLine(int descriptor, std::optional<Deadline> deadline) {
    std::vector<char> chunk(readChunk);
    std::string line;
    while (true) {
        // Gives the same error as a recv that ran into its socket time-out, so callers see one
        // kind of time-out.
        if (deadline && !readableBefore(descriptor, *deadline))
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(EAGAIN));
        const ssize_t count = recv(descriptor, chunk.data(), chunk.size(), 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
        }
        if (count == 0) return line;
        const auto end = chunk.begin() + count;
        const auto newline = std::find(chunk.begin(), end, '\n');
        // Without a newline in the chunk, find returns its end and the whole chunk is appended.
        line.append(chunk.begin(), newline);
        if (newline != end) {
            if (line.size() >= messageLimit) return std::unexpected(AgentBridgeSocketError::messageTooLarge());
            return line;
        }
        // Checked after each chunk, so a peer that never sends a newline cannot make the line grow
        // beyond the limit by more than one chunk.
        if (line.size() >= messageLimit) return std::unexpected(AgentBridgeSocketError::messageTooLarge());
    }
}

} // namespace zentrope::AgentBridgeSocket

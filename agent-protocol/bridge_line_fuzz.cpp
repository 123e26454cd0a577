// libFuzzer target: bytes fed through a socket pair in chunks the input chooses, read back as
// one line, then decoded as a request and as a response. The first byte picks the chunk size.

#include "AgentBridgeMessage.h"
#include "AgentBridgeSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t(data[0] % 64) + 1;
    ++data;
    --size;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    std::thread writer([&] {
        for (std::size_t offset = 0; offset < size;) {
            const std::size_t count = std::min(chunk, size - offset);
            const ssize_t written = send(pair[0], data + offset, count, MSG_NOSIGNAL);
            if (written <= 0) break;
            offset += std::size_t(written);
            std::this_thread::yield();
        }
        shutdown(pair[0], SHUT_WR);
    });
    const auto line = zentrope::AgentBridgeSocket::readLine(pair[1]);
    close(pair[1]);
    writer.join();
    close(pair[0]);
    if (line) {
        if (const auto request = zentrope::AgentBridgeRequest::decode(*line))
            if (zentrope::AgentBridgeRequest::decode(request->encoded()) != request) __builtin_trap();
        if (const auto response = zentrope::AgentBridgeResponse::decode(*line))
            if (zentrope::AgentBridgeResponse::decode(response->encoded()) != response) __builtin_trap();
    }
    return 0;
}

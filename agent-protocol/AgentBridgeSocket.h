#pragma once

#include "AgentBridgeSocketError.h"

#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <expected>
#include <string>
#include <string_view>

namespace zentrope {

// The byte-level operations both ends of the bridge share. One message is one line of UTF-8
// JSON ended by a newline byte.
namespace AgentBridgeSocket {

// The longest path the address takes: its field holds 104 bytes on every platform we agree
// with, and a zero byte must follow the path.
inline constexpr std::size_t maximumPathLength = 103;
inline constexpr std::size_t readChunk = 65536;
// Counted without the newline; a message of exactly this size is refused.
inline constexpr std::size_t messageLimit = 67108864;
inline constexpr int listenBacklog = 8;
inline constexpr int connectionTimeout = 10;

using Deadline = std::chrono::steady_clock::time_point;

// A zero-filled address with the path copied in, or pathTooLong.
std::expected<sockaddr_un, AgentBridgeSocketError> address(std::string_view path);
// Both time-outs set to the whole seconds of `timeout`, at least 1; return values unexamined.
// Linux has no per-socket SIGPIPE switch: writes pass MSG_NOSIGNAL instead.
void configure(int descriptor, double timeout);
// The data and one newline, written whole; messageTooLarge before any byte when the data
// reaches the limit.
std::expected<void, AgentBridgeSocketError> writeLine(std::string_view data, int descriptor);
// The bytes before the first newline (later bytes of that read are dropped); at end of stream
// what was gathered, possibly nothing. A time-out is an io error; so is reaching the deadline,
// which bounds the whole line however slowly its bytes come.
std::expected<std::string, AgentBridgeSocketError> readLine(int descriptor, std::optional<Deadline> deadline = {});

} // namespace AgentBridgeSocket

} // namespace zentrope

#pragma once

#include <string>

namespace zentrope {

// A failure of the bridge transport, with the text the agent or the person sees. These are the
// fixed English texts; the application looks its own copy of them up in its tables.
class AgentBridgeSocketError {
public:
    enum class Kind { io, pathTooLong, notListening, messageTooLarge, invalidResponse, cancelled };

    // The system's text for the error number (after a time-out: a resource temporarily
    // unavailable).
    static AgentBridgeSocketError io(std::string text) { return {Kind::io, std::move(text)}; }
    static AgentBridgeSocketError ioFromErrno(int number);
    static AgentBridgeSocketError pathTooLong() { return {Kind::pathTooLong, {}}; }
    static AgentBridgeSocketError notListening() { return {Kind::notListening, {}}; }
    static AgentBridgeSocketError messageTooLarge() { return {Kind::messageTooLarge, {}}; }
    static AgentBridgeSocketError invalidResponse() { return {Kind::invalidResponse, {}}; }
    // The caller cancelled the exchange; nobody is told, so its text is never shown.
    static AgentBridgeSocketError cancelled() { return {Kind::cancelled, {}}; }

    Kind kind() const { return kind_; }
    std::string errorDescription() const;

    // Same case and, for io, the same text.
    friend bool operator==(const AgentBridgeSocketError&, const AgentBridgeSocketError&) = default;

private:
    AgentBridgeSocketError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

} // namespace zentrope

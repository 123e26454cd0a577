#pragma once

#include "AgentBridgeMessage.h"

#include <functional>
#include <optional>
#include <string>

namespace zentrope {

// Carries one tool call over the bridge and never fails: every error becomes a response with
// its text. When nobody listens it starts the application once per run and tries again up to
// 20 times, half a second apart.
class MCPToolForwarder {
public:
    static constexpr double captureAreaTimeout = 600;
    static constexpr double toolTimeout = 120;
    static constexpr int retries = 20;
    static constexpr double retryPause = 0.5;

    // `application` is the program to start, none outside a bundle.
    MCPToolForwarder(std::string socketPath, std::optional<std::string> application)
        : socketPath_(std::move(socketPath)), application_(std::move(application)) {}

    AgentBridgeResponse forward(const AgentBridgeRequest& request);

private:
    bool launchApp();

    std::string socketPath_;
    std::optional<std::string> application_;
    bool hasLaunchedApp_ = false;
};

} // namespace zentrope

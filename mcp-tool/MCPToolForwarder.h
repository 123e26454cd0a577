#pragma once

#include "AgentBridgeCancellation.h"
#include "AgentBridgeMessage.h"

#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zentrope {

// Carries one tool call over the bridge and never fails: every error becomes a response with
// its text. When nobody listens it answers at once while agent access is switched off (the
// application would not listen once started either); otherwise it starts the application once
// per run and tries again for up to 20 pauses of half a second. Calls may run on several
// threads at once; those that find nobody listening share the one start and its retry window.
class MCPToolForwarder {
public:
    static constexpr double captureAreaTimeout = 600;
    static constexpr double toolTimeout = 120;
    static constexpr int retries = 20;
    static constexpr double retryPause = 0.5;

    // Fixed English texts for the agent.
    static inline const std::string accessOffMessage = "AI agents are switched off in Zentrope Preferences > Advanced.";
    static inline const std::string displayMissingMessage =
        "Zentrope is not running, and zentrope-mcp cannot start it: DISPLAY is not set, and no single X display of "
        "yours was found. Start Zentrope on your desktop, or give zentrope-mcp the display in the agent's MCP "
        "configuration, for example \"env\": {\"DISPLAY\": \":0\"}.";

    struct Environment {
        std::string socketPath;
        // The program to start, none outside a bundle.
        std::optional<std::string> application;
        // Whether agent access is switched on now.
        std::function<bool()> agentAccessEnabled;
        // DISPLAY and XAUTHORITY to start the application with, when zentrope-mcp has no
        // DISPLAY of its own; none when the display cannot be told.
        std::function<std::optional<std::pair<std::string, std::optional<std::string>>>()> locateDisplay;
    };

    explicit MCPToolForwarder(Environment environment) : environment_(std::move(environment)) {}

    AgentBridgeResponse forward(const AgentBridgeRequest& request, AgentBridgeCancellation& cancellation);

private:
    using Clock = std::chrono::steady_clock;
    // The end of the retry window of this run's start of the application (started now when it
    // has not been), or the text of why there is none.
    std::expected<Clock::time_point, std::string> startedApplication();
    bool launch();

    Environment environment_;
    std::mutex lock_;
    bool hasLaunchedApp_ = false;
    std::optional<Clock::time_point> launched_;
};

} // namespace zentrope

/*
 * Sends a request over the bridge and, when nobody listens there, starts the application and keeps
 * resending until it answers or the retry window ends. The start and its time are shared under one
 * lock, while sending and waiting happen outside it, so calls do not hold each other up.
 */
#include "MCPToolForwarder.h"

#include "AgentBridgeClient.h"
#include "ApplicationLauncher.h"

#include <cstdlib>

namespace zentrope {

namespace {

AgentBridgeResponse failureOf(const AgentBridgeSocketError& error) { return AgentBridgeResponse::failure(error.errorDescription()); }

} // namespace

AgentBridgeResponse MCPToolForwarder::forward(const AgentBridgeRequest& request, AgentBridgeCancellation& cancellation) {
    const double timeout = request.tool == "capture_area" ? captureAreaTimeout : toolTimeout;
    auto result = AgentBridgeClient::send(request, environment_.socketPath, timeout, &cancellation);
    if (result) return *result;
    // Only the absence of a listener leads to a start and another try. Any other error ends the
    // call with its text, here and in the loop below.
    if (result.error().kind() != AgentBridgeSocketError::Kind::notListening) return failureOf(result.error());
    if (environment_.agentAccessEnabled && !environment_.agentAccessEnabled())
        return AgentBridgeResponse::failure(accessOffMessage);
    const auto window = startedApplication();
    if (!window) return AgentBridgeResponse::failure(window.error());
    // The window counts from the start of the application, not from this call, so a call that
    // joins late gets only what is left of it.
    while (Clock::now() < *window) {
        if (cancellation.waitFor(retryPause)) return failureOf(AgentBridgeSocketError::cancelled());
        result = AgentBridgeClient::send(request, environment_.socketPath, timeout, &cancellation);
        if (result) return *result;
        if (result.error().kind() != AgentBridgeSocketError::Kind::notListening) break;
    }
    // Holds the error of the latest attempt, or of the first one if the window ended before the
    // loop ran.
    return failureOf(result.error());
}

std::expected<MCPToolForwarder::Clock::time_point, std::string> MCPToolForwarder::startedApplication() {
    const std::string notListening = AgentBridgeSocketError::notListening().errorDescription();
    // Held across the launch, so that a second call arriving meanwhile waits and then finds the
    // start already made.
    std::lock_guard guard(lock_);
    if (!hasLaunchedApp_) {
        if (!environment_.application) return std::unexpected(notListening);
        const char* display = std::getenv("DISPLAY");
        const bool hasDisplay = display && *display;
        std::optional<std::pair<std::string, std::optional<std::string>>> located;
        if (!hasDisplay && environment_.locateDisplay) located = environment_.locateDisplay();
        if (!hasDisplay && !located) return std::unexpected(displayMissingMessage);
        // Set before the launch, so a launch that fails is not repeated in this run. The returns
        // above leave it unset: after a missing display, a later call looks again.
        hasLaunchedApp_ = true;
        std::vector<std::pair<std::string, std::string>> variables;
        if (located) {
            variables.emplace_back("DISPLAY", located->first);
            // An XAUTHORITY of our own is inherited by the application and takes precedence over
            // the located one.
            if (located->second && !std::getenv("XAUTHORITY")) variables.emplace_back("XAUTHORITY", *located->second);
        }
        if (ApplicationLauncher::launch(*environment_.application, variables)) launched_ = Clock::now();
    }
    // 20 retries of 0.5 seconds put the end 10 seconds after the launch.
    const auto end = launched_ ? *launched_ + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(retries * retryPause))
                               : Clock::time_point();
    // Reached by later calls too: once the window is over they fail at once and start nothing.
    if (!launched_ || Clock::now() >= end) return std::unexpected(notListening);
    return end;
}

} // namespace zentrope

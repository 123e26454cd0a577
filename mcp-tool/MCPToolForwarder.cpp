#include "MCPToolForwarder.h"

#include "AgentBridgeClient.h"
#include "ApplicationLauncher.h"

#include <chrono>
#include <thread>

namespace zentrope {

AgentBridgeResponse MCPToolForwarder::forward(const AgentBridgeRequest& request) {
    const double timeout = request.tool == "capture_area" ? captureAreaTimeout : toolTimeout;
    auto result = AgentBridgeClient::send(request, socketPath_, timeout);
    if (result) return *result;
    if (result.error().kind() != AgentBridgeSocketError::Kind::notListening)
        return AgentBridgeResponse::failure(result.error().errorDescription());
    if (!launchApp()) return AgentBridgeResponse::failure(result.error().errorDescription());
    for (int attempt = 0; attempt < retries; ++attempt) {
        std::this_thread::sleep_for(std::chrono::duration<double>(retryPause));
        result = AgentBridgeClient::send(request, socketPath_, timeout);
        if (result) return *result;
        if (result.error().kind() != AgentBridgeSocketError::Kind::notListening) break;
    }
    return AgentBridgeResponse::failure(result.error().errorDescription());
}

bool MCPToolForwarder::launchApp() {
    if (hasLaunchedApp_ || !application_) return false;
    hasLaunchedApp_ = true;
    return ApplicationLauncher::launch(*application_);
}

} // namespace zentrope

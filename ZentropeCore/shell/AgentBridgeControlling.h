#pragma once

namespace zentrope {

class ZentropeApplication;

// The agent bridge the application starts at launch and stops at termination.
class AgentBridgeControlling {
public:
    virtual ~AgentBridgeControlling() = default;
    // Observes the agent-access setting and listens while access is on; holds the application
    // weakly.
    virtual void start(ZentropeApplication& application) = 0;
    virtual void stop() = 0;
};

} // namespace zentrope

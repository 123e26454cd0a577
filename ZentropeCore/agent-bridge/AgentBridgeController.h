#pragma once

#include "AgentAccessNotification.h"
#include "AgentBridgeControlling.h"
#include "AgentBridgeListener.h"
#include "AgentToolRunner.h"
#include "ZentropePreferencesStore.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentrope {

class ZentropeApplication;

// Runs the agent socket while agent access is on and hands every request to a tool runner on
// the main queue; remembers why a start failed for the preferences. Each start of the
// listener gets a fresh runner with its own capture service and an empty history. Main thread.
class AgentBridgeController : public AgentBridgeControlling {
public:
    struct Environment {
        // The store read at every update; the standard one when empty.
        std::function<ZentropePreferencesStore()> preferences;
        // The socket path; the bundle's under the home folder when empty.
        std::function<std::string()> socketPath;
        // The runner's services besides the application and the store: capture service,
        // redaction, readers, toast. The live capture service is made per runner when empty.
        std::function<AgentToolRunner::Services()> runnerServices;
    };

    explicit AgentBridgeController(Environment environment = {});
    ~AgentBridgeController() override;

    void start(ZentropeApplication& application) override;
    // For tests and hosts without the application object.
    void start(std::function<ZentropeAutomationHost*()> application);
    void stop() override;
    void update();

    const std::optional<QString>& startError() const { return startError_; }
    bool isListening() const { return listener_ && listener_->isListening(); }
    // The runner of the listening bridge, for tests.
    const std::shared_ptr<AgentToolRunner>& runner() const { return runner_; }

    // The localised text of a failed start.
    static QString startErrorText(const AgentBridgeSocketError& error);

private:
    ZentropePreferencesStore preferences() const;

    Environment environment_;
    std::function<ZentropeAutomationHost*()> application_;
    std::unique_ptr<AgentBridgeListener> listener_;
    std::shared_ptr<AgentToolRunner> runner_;
    std::optional<AgentAccessNotification::Observer> observer_;
    std::optional<QString> startError_;
};

} // namespace zentrope

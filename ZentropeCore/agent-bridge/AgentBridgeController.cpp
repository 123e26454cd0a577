/*
 * Keeps the agent socket in step with two conditions: agent access is switched on and the
 * application object exists. Both start() overloads and the access notification lead to update(),
 * which opens or tears down the listener and its runner. Requests then pass from the listener's
 * callback to the main queue, where the runner answers them.
 */
#include "AgentBridgeController.h"

#include "AgentBridgePaths.h"
#include "CaptureServicing.h"
#include "Dispatch.h"
#include "ZentropeApplication.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QDir>

namespace zentrope {

AgentBridgeController::AgentBridgeController(Environment environment) : environment_(std::move(environment)) {}

AgentBridgeController::~AgentBridgeController() { stop(); }

// The weak pointer makes the lookup return null once the application is destroyed, which the next
// update() treats as a reason to close the socket.
void AgentBridgeController::start(ZentropeApplication& application) {
    QPointer<ZentropeApplication> weak(&application);
    start([weak]() -> ZentropeAutomationHost* { return weak.data(); });
}

void AgentBridgeController::start(std::function<ZentropeAutomationHost*()> application) {
    application_ = std::move(application);
    // A repeated start() replaces application_ but must not register twice, or each post would run
    // update() once per registration.
    if (!observer_) observer_ = AgentAccessNotification::observe([this] { update(); });
    update();
}

// The observer captures this, so it has to be removed before the controller goes away; the
// destructor relies on that. Without it, later switch changes no longer reach update().
void AgentBridgeController::stop() {
    if (observer_) AgentAccessNotification::remove(*observer_);
    observer_.reset();
    listener_.reset();
    runner_.reset();
}

ZentropePreferencesStore AgentBridgeController::preferences() const {
    return environment_.preferences ? environment_.preferences() : ZentropePreferencesStore::standard();
}

void AgentBridgeController::update() {
    const ZentropePreferencesStore store = preferences();
    // The first test covers update() being called before start(), when application_ is still an
    // empty function and calling it would throw.
    const bool applicationExists = application_ && application_();
    if (!store.agentAccessEnabled() || !applicationExists) {
        listener_.reset();
        runner_.reset();
        startError_.reset();
        return;
    }
    // listener_ is set only after a successful start, so a repeated post leaves a running bridge
    // alone, while a failed start is tried again at the next update.
    if (listener_) return;

    AgentToolRunner::Services services = environment_.runnerServices ? environment_.runnerServices() : AgentToolRunner::Services{};
    services.application = application_;
    services.preferences = store;
    // Agents' captures wait for the person's, never the other way round.
    if (!services.captureService) services.captureService = CaptureServicing::live(CaptureService::Requester::agent);
    auto runner = AgentToolRunner::make(std::move(services));

    const std::string path = environment_.socketPath
                                 ? environment_.socketPath()
                                 : AgentBridgePaths::socketPath(ZentropeConfiguration::runningBundleIdentifier().toStdString(),
                                                                QDir::homePath().toStdString());
    // The callback and each queued block share ownership of the runner, so a call already queued
    // still has its runner after runner_ is reset.
    auto listener = std::make_unique<AgentBridgeListener>(
        path, [runner](const AgentBridgeRequest& request, AgentBridgeListener::Reply reply, auto cancellation) {
            // Every tool call starts on the main thread, in the order the requests arrived.
            platform::mainAsync([runner, request, reply, cancellation] { runner->run(request, reply, cancellation); });
        });
    // On failure the local listener and runner are dropped and the members stay empty; only the
    // error text remains.
    if (auto started = listener->start(); !started) {
        startError_ = startErrorText(started.error());
        return;
    }
    listener_ = std::move(listener);
    runner_ = std::move(runner);
    startError_.reset();
}

QString AgentBridgeController::startErrorText(const AgentBridgeSocketError& error) {
    if (error.kind() == AgentBridgeSocketError::Kind::pathTooLong)
        return L(QStringLiteral("Zentrope's agent socket path is too long for this Mac."));
    return QString::fromStdString(error.errorDescription());
}

} // namespace zentrope

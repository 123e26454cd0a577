// The desktop's services of a run.
#include "CaptureWorkflowExecution.h"

#include "AgentInbox.h"
#include "AgentSessionScanner.h"
#include "Dispatch.h"
#include "GnuScreenWindows.h"
#include "Processes.h"
#include "SendToActivation.h"
#include "SendToComposerFocus.h"
#include "SendToPicker.h"
#include "TernPanes.h"
#include "TmuxPanes.h"
#include "Workspace.h"

#include <QCoreApplication>

namespace zentrope {

namespace {

std::optional<std::int64_t> runningProcess(platform::Workspace& workspace, const QUrl& entry) {
    for (const platform::RunningApplication& app : workspace.runningApplications())
        if (!app.isTerminated && app.bundleURL && app.bundleURL->toLocalFile() == entry.toLocalFile())
            return app.processIdentifier;
    return std::nullopt;
}

// Waits up to three seconds for the entry's application to show a window, activating it.
void awaitHost(std::shared_ptr<platform::Workspace> workspace, QUrl entry,
               std::function<void(std::optional<std::int64_t>)> completion, int attemptsLeft = 30) {
    if (const std::optional<std::int64_t> pid = runningProcess(*workspace, entry)) {
        workspace->activate(*pid);
        SendToActivation::wait({*pid}, [completion, pid = *pid](bool) { completion(pid); });
        return;
    }
    if (attemptsLeft == 0) return completion(std::nullopt);
    platform::mainAfter(0.1, [workspace, entry, completion, attemptsLeft] {
        awaitHost(workspace, entry, completion, attemptsLeft - 1);
    });
}

} // namespace

CaptureWorkflowExecution::Services CaptureWorkflowExecution::Services::live() {
    Services services;
    std::shared_ptr<platform::Workspace> workspace = platform::Workspace::shared();
    services.workspace = workspace;
    services.agentSessions = [] { return AgentSessionScanner::scan(); };
    services.runningApps = [] { return RunningApp::scan(); };
    services.chooseTarget = [](const QUuid& id, const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
                               const std::optional<Rect>& anchor, TargetCompletion completion) {
        SendToPicker::choose(id, agents, apps, anchor, std::move(completion));
    };
    services.bringAppForward = [workspace](const RunningApp& app, std::function<void(bool)> completion) {
        if (!workspace->activate(app.processIdentifier) && app.bundleURL) workspace->launchApplication(*app.bundleURL);
        SendToActivation::wait({app.processIdentifier}, std::move(completion));
    };
    services.focusPane = [](const TerminalPane& pane) {
        if (const std::optional<QString> binary = TernPanes::binary())
            TernPanes::focus(pane.id, *binary, *platform::Processes::shared());
    };
    services.showTmuxPane = [](const TmuxPane& pane) { return TmuxPanes::show(pane, *platform::Processes::shared()); };
    services.showScreenWindow = [](const GnuScreenWindow& window) {
        return GnuScreenWindows::show(window, *platform::Processes::shared());
    };
    services.openHost = [workspace](const QUrl& host, std::function<void(std::optional<std::int64_t>)> completion) {
        if (!runningProcess(*workspace, host)) workspace->launchApplication(host);
        awaitHost(workspace, host, std::move(completion));
    };
    services.openHostWindow = [workspace](const HostWindow& window, std::function<void(std::optional<std::int64_t>)> completion) {
        workspace->activateWindow(window.id);
        SendToActivation::wait({window.process, window.id},
                               [completion, process = window.process](bool) { completion(process); });
    };
    services.openSessionURL = [workspace](const QUrl& activation, const QUrl& host,
                                          std::function<void(std::optional<std::int64_t>)> completion) {
        // The link goes to the host's own Exec line as its %u, never through a shell.
        workspace->openFile(activation.toString(QUrl::FullyEncoded), host);
        awaitHost(workspace, host, std::move(completion));
    };
    services.focusComposer = [](std::int64_t pid, const std::optional<QString>& bundle, bool requireTextArea,
                                const std::optional<QString>& title, std::function<void()> completion) {
        SendToComposerFocus::ensureFocused(pid, bundle, requireTextArea, title, std::move(completion));
    };
    services.deliverToInbox = [](const QByteArray& png, const QString& folder) -> std::expected<QString, QString> {
        auto delivered = AgentInbox::deliver(png, folder);
        if (!delivered) return std::unexpected(delivered.error().message);
        return *delivered;
    };
    services.keyboard = CaptureWorkflowPaste::Keyboard::live();
    return services;
}

} // namespace zentrope

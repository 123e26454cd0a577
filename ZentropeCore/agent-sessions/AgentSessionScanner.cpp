#include "AgentSessionScanner.h"

#include "AgentSessionMetadataResolver.h"
#include "Processes.h"
#include "T3CodeThreads.h"
#include "TaskGroup.h"
#include "TernPanes.h"
#include "TmuxPanes.h"
#include "WindowList.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace zentrope {

namespace {

constexpr int mostAncestors = 32;

QString standardized(const QString& path) { return QDir::cleanPath(path); }

const QString displayVariable = QStringLiteral("DISPLAY");
const QString sessionVariable = QStringLiteral("XDG_SESSION_ID");

// ":0", ":0.0" and "unix:0" name the same display.
QString displayName(QString display) {
    if (display.startsWith(QLatin1String("unix:"))) display.remove(0, 4);
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon) display.truncate(dot);
    return display;
}

// A process and its ancestors, nearest first.
std::vector<std::int32_t> lineage(std::int32_t pid,
                                  const QHash<std::int32_t, const AgentSessionScanner::ProcessRow*>& rowsByProcess) {
    std::vector<std::int32_t> chain;
    for (std::int32_t next = pid; next >= 2 && chain.size() < std::size_t(mostAncestors);) {
        chain.push_back(next);
        const auto row = rowsByProcess.find(next);
        if (row == rowsByProcess.end()) break;
        next = (*row)->parent;
    }
    return chain;
}

std::optional<std::uint32_t> windowNamedIn(const std::optional<AgentSessionScanner::Environment>& environment) {
    bool ok = false;
    const std::uint32_t id = environment ? environment->value(QStringLiteral("WINDOWID")).toUInt(&ok) : 0;
    return ok && id ? std::optional(id) : std::nullopt;
}

} // namespace

bool AgentSessionScanner::isUsableFolder(const QString& path, const std::function<bool(const QString&)>& isWritable) {
    return !path.isEmpty() && path != QLatin1String("/") && !path.contains(QLatin1String(".app/")) && isWritable(path);
}

AgentSessionScanner::Services AgentSessionScanner::Services::live() {
    return {platform::Processes::shared(),
            platform::Workspace::shared(),
            QDir::homePath(),
            [](const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; },
            &platform::Workspace::bundlePath,
            [](const QString&) { return false; },
            [] {
                std::vector<WindowRow> rows;
                const auto windows = platform::WindowList::shared()->windows({});
                if (!windows) return rows;
                for (const platform::WindowInfo& window : *windows) {
                    if (window.processID && window.layer == 0 && !window.isOwn)
                        rows.push_back({window.id, *window.processID, window.applicationName, window.title});
                }
                return rows;
            },
            {{displayVariable, QString::fromLocal8Bit(qgetenv("DISPLAY"))},
             {sessionVariable, QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"))}}};
}

std::vector<AgentSession> AgentSessionScanner::scan() { return scan(Services::live()); }

std::vector<AgentSession> AgentSessionScanner::scan(const Services& services) {
    const std::vector<platform::RunningApplication> applications = services.workspace->runningApplications();
    QHash<std::int64_t, HostReference> hostsByProcess;
    QHash<QString, HostReference> hostsByBundlePath;
    QSet<std::int32_t> backgroundPIDs;
    std::vector<platform::RunningApplication> regular;
    for (const platform::RunningApplication& application : applications) {
        if (!application.isRegular) {
            if (application.bundleURL && application.bundleURL->path().endsWith(QLatin1String(".desktop")))
                backgroundPIDs.insert(std::int32_t(application.processIdentifier));
            continue;
        }
        regular.push_back(application);
        const HostReference host{application.localizedName, application.bundleURL};
        hostsByProcess.insert(application.processIdentifier, host);
        const auto bundle = application.executablePath ? services.bundlePath(*application.executablePath) : std::nullopt;
        if (!bundle) continue;
        for (const QString& path : {*bundle, QFileInfo(*bundle).canonicalFilePath()}) {
            if (!path.isEmpty() && !hostsByBundlePath.contains(path)) hostsByBundlePath.insert(path, host);
        }
    }

    const auto tern = TernPanes::runningApplication(regular);
    const auto ternTool = tern ? TernPanes::binary(*tern) : std::nullopt;
    const auto paneHost = TernPanes::hostApp(tern);
    const std::vector<T3CodeThreads::RunningInstance> instances = T3CodeThreads::runningInstances(regular);

    // The Tern listing runs while the process table is read, the T3 Code reading after it.
    platform::TaskGroup group;
    QHash<std::int32_t, TerminalPane> panes;
    if (ternTool) group.async([&] { panes = TernPanes::load(*ternTool, *services.processes); });
    const std::vector<ProcessRow> rows = liveProcesses(*services.processes);
    std::vector<AgentSession> hosted;
    if (!instances.empty()) {
        group.async([&] {
            for (const auto& instance : instances) {
                const auto database = T3CodeThreads::databasePathFromRunningProcesses(
                    instance, rows, [&](std::int32_t pid) { return services.processes->openFilePaths(pid); });
                auto loaded = T3CodeThreads::load(instance, std::nullopt, database, QDateTime::currentDateTimeUtc(),
                                                  services.homeDirectory);
                hosted.insert(hosted.end(), loaded.begin(), loaded.end());
            }
        });
    }
    group.wait();

    QHash<std::int32_t, std::optional<QString>> executableCache;
    const auto executablePath = [&](std::int32_t pid) -> std::optional<QString> {
        if (const auto it = executableCache.find(pid); it != executableCache.end()) return *it;
        return *executableCache.insert(pid, services.processes->executablePath(pid));
    };
    QHash<std::int32_t, std::optional<HostReference>> hostCache;
    const auto host = [&](std::int32_t pid) -> std::optional<HostReference> {
        if (const auto it = hostCache.find(pid); it != hostCache.end()) return *it;
        std::optional<HostReference> found;
        if (const auto it = hostsByProcess.find(pid); it != hostsByProcess.end()) {
            found = *it;
        } else if (const auto path = executablePath(pid)) {
            if (const auto bundle = services.bundlePath(*path); bundle && hostsByBundlePath.contains(*bundle))
                found = hostsByBundlePath.value(*bundle);
        }
        return *hostCache.insert(pid, found);
    };
    AssemblyInputs inputs{rows,
                          [&](std::int32_t pid) -> std::optional<QString> {
                              const auto folder = services.processes->workingDirectory(pid);
                              if (!folder || !isUsableFolder(*folder, services.isWritable)) return std::nullopt;
                              return folder;
                          },
                          host};
    inputs.panes = panes;
    inputs.paneHost = paneHost;
    inputs.executablePath = executablePath;
    inputs.backgroundAppPIDs = backgroundPIDs;
    inputs.isBackgroundBundle = services.isBackgroundBundle;
    if (services.windows) inputs.windows = services.windows();
    inputs.environment = [&](std::int32_t pid) { return services.processes->environment(pid); };
    inputs.tmuxClient = [&](const TmuxPane& pane) { return TmuxPanes::attachedClient(pane, *services.processes); };
    inputs.desktop = services.desktop;
    const AgentSessionMetadataResolver resolver{services.processes, services.homeDirectory, services.isWritable};
    inputs.metadata = [&](const ProcessRow& row, const QString& agent, const std::optional<QString>& path) {
        return resolver.resolve(row.pid, agent, arguments(row), path);
    };
    const std::vector<AgentSession> processSessions = sessions(inputs);
    return merge(processSessions, hosted);
}

std::vector<AgentSession> AgentSessionScanner::sessions(const AssemblyInputs& in) {
    struct Entry {
        QString agent;
        QString path;
        AgentSessionMetadata meta;
    };
    QHash<std::int32_t, const ProcessRow*> rowsByProcess;
    for (const ProcessRow& row : in.rows) {
        if (!rowsByProcess.contains(row.pid)) rowsByProcess.insert(row.pid, &row);
    }
    QHash<std::int32_t, Entry> entries;
    std::vector<const ProcessRow*> agentRows;
    for (const ProcessRow& row : in.rows) {
        const auto agent = row.arguments ? agentName(*row.arguments) : agentName(row.command);
        if (!agent) continue;
        std::optional<QString> path = in.directory(row.pid);
        const AgentSessionMetadata meta = in.metadata(row, *agent, path);
        if (*agent == QLatin1String("Codex") && meta.workspacePath) {
            path = meta.workspacePath;
        } else if (!path) {
            path = meta.workspacePath;
            if (!path) continue;
        }
        entries.insert(row.pid, {*agent, *path, meta});
        agentRows.push_back(&row);
    }

    // How many terminals (tabs, windows) each process runs: its children with one.
    QHash<std::int32_t, int> terminals;
    for (const ProcessRow& row : in.rows) {
        if (row.hasTerminal) ++terminals[row.parent];
    }
    std::vector<AgentSession> result;
    QSet<QString> seenKeys;
    for (const ProcessRow* row : agentRows) {
        const Entry& entry = entries[row->pid];
        std::optional<HostReference> host;
        std::optional<TerminalPane> pane;
        if (const auto it = in.panes.find(row->pid); it != in.panes.end()) pane = *it;
        bool hasAncestorAgent = false;
        std::vector<std::int32_t> ancestors;
        std::int32_t next = row->parent;
        for (int visited = 0; next >= 2 && visited < mostAncestors; ++visited) {
            const std::int32_t ancestor = next;
            if (ancestor != row->pid && entries.contains(ancestor)) hasAncestorAgent = true;
            if (!pane) {
                if (const auto it = in.panes.find(ancestor); it != in.panes.end()) pane = *it;
            }
            if (!host) host = in.host(ancestor);
            ancestors.push_back(ancestor);
            const auto ancestorRow = rowsByProcess.find(ancestor);
            if (ancestorRow == rowsByProcess.end()) break;
            next = (*ancestorRow)->parent;
        }
        QString suffix;
        if (pane) {
            if (!host) host = in.paneHost;
            suffix = QStringLiteral("pane ") + pane->id;
        } else {
            if (!host) {
                const bool headless = std::any_of(ancestors.begin(), ancestors.end(), [&](std::int32_t pid) {
                    if (in.backgroundAppPIDs.contains(pid)) return true;
                    const auto ancestorRow = rowsByProcess.find(pid);
                    return ancestorRow != rowsByProcess.end() &&
                           isHeadlessServer(**ancestorRow, in.executablePath(pid), in.isBackgroundBundle);
                });
                if (headless) continue;
            }
            suffix = QStringLiteral("parent ") + QString::number(row->parent);
        }
        if (hasAncestorAgent || (!row->hasTerminal && !host)) continue;
        const QString key = entry.agent + QLatin1Char('|') + entry.path + QLatin1Char('|') + suffix;
        if (seenKeys.contains(key)) continue;
        seenKeys.insert(key);
        AgentSession session{entry.agent, QUrl::fromLocalFile(entry.path)};
        if (host) {
            session.hostName = host->name;
            session.hostURL = host->url;
        }
        session.pane = pane;
        session.threadTitle = entry.meta.threadTitle;
        session.inTerminal = row->hasTerminal;
        if (pane) session.sessionIdentifier = QStringLiteral("tern:") + pane->id;
        // The agent itself first: a desktop agent application owns its own window.
        ancestors.insert(ancestors.begin(), row->pid);
        const std::optional<Environment> environment = in.environment(row->pid);
        std::optional<Environment> windowEnvironment = environment;
        if (const auto tmux = environment ? TmuxPanes::pane(*environment) : std::nullopt) {
            // The tmux server's ancestors own no window of the agent's; its client's terminal does.
            session.tmuxPane = tmux;
            ancestors.clear();
            if (const auto client = in.tmuxClient(*tmux)) {
                ancestors = lineage(*client, rowsByProcess);
                windowEnvironment = in.environment(*client);
                const auto clientHost = std::find_if(ancestors.begin(), ancestors.end(),
                                                     [&](std::int32_t pid) { return in.host(pid).has_value(); });
                if (!session.hostName && clientHost != ancestors.end()) session.hostName = in.host(*clientHost)->name;
            }
        }
        const std::optional<QString> namedThread =
            entry.meta.threadTitleIsNewestInFolder ? std::nullopt : session.threadTitle;
        session.hostWindow = hostWindow(ancestors, in.windows, namedThread, windowNamedIn(windowEnvironment), terminals);
        // A window here is on this desktop; without one, the agent's own word decides, so that
        // nothing is written into the folder of an agent on another display or login session.
        if (!session.hostWindow && !pane && !isOnThisDesktop(environment, in.desktop)) continue;
        result.push_back(std::move(session));
    }
    sort(result);
    return result;
}

bool AgentSessionScanner::isOnThisDesktop(const std::optional<Environment>& environment, const Environment& desktop) {
    if (!environment) return true;
    const auto differs = [&](const QString& name, const std::function<QString(QString)>& normal) {
        const QString theirs = environment->value(name), ours = desktop.value(name);
        return !theirs.isEmpty() && !ours.isEmpty() && normal(theirs) != normal(ours);
    };
    return !differs(displayVariable, displayName) && !differs(sessionVariable, [](QString id) { return id; });
}

std::optional<HostWindow> AgentSessionScanner::hostWindow(const std::vector<std::int32_t>& ancestors,
                                                          const std::vector<WindowRow>& windows,
                                                          const std::optional<QString>& threadTitle,
                                                          std::optional<std::uint32_t> namedWindow,
                                                          const QHash<std::int32_t, int>& terminals) {
    for (const std::int32_t ancestor : ancestors) {
        std::vector<const WindowRow*> owned;
        for (const WindowRow& window : windows) {
            if (window.process == ancestor) owned.push_back(&window);
        }
        if (owned.empty()) continue;
        const auto named = [&](const std::optional<QString>& text) -> const WindowRow* {
            const QString wanted = text ? text->trimmed() : QString();
            if (wanted.isEmpty()) return nullptr;
            const WindowRow* found = nullptr;
            for (const WindowRow* window : owned) {
                if (!window->title.contains(wanted, Qt::CaseInsensitive)) continue;
                if (found) return nullptr;
                found = window;
            }
            return found;
        };
        // A project's name is no proof: a shell in that folder titles its window with it too.
        const WindowRow* chosen = named(threadTitle);
        if (!chosen && terminals.value(ancestor, 1) <= qsizetype(owned.size())) {
            if (owned.size() == 1) chosen = owned.front();
            for (const WindowRow* window : owned) {
                if (!chosen && namedWindow == window->id) chosen = window;
            }
        }
        if (!chosen) return std::nullopt;
        return HostWindow{chosen->process, chosen->id, chosen->windowClass};
    }
    return std::nullopt;
}

std::vector<AgentSession> AgentSessionScanner::merge(std::vector<AgentSession> processSessions,
                                                     const std::vector<AgentSession>& hostedSessions) {
    if (!hostedSessions.empty()) {
        QSet<QString> hostPaths;
        for (const AgentSession& session : hostedSessions) {
            if (session.hostURL) hostPaths.insert(standardized(session.hostURL->path()));
        }
        std::erase_if(processSessions, [&](const AgentSession& session) {
            return session.hostURL && hostPaths.contains(standardized(session.hostURL->path()));
        });
        processSessions.insert(processSessions.end(), hostedSessions.begin(), hostedSessions.end());
    }
    sort(processSessions);
    return processSessions;
}

void AgentSessionScanner::sort(std::vector<AgentSession>& sessions) {
    std::stable_sort(sessions.begin(), sessions.end(), [](const AgentSession& a, const AgentSession& b) {
        const QString projectA = a.projectName(), projectB = b.projectName();
        if (projectA != projectB) return plainTextLess(projectA, projectB);
        if (a.agent != b.agent) return plainTextLess(a.agent, b.agent);
        return plainTextLess(a.title(), b.title());
    });
}

} // namespace zentrope

/*
 * Turns the running processes into a sorted list of agent sessions, each tied as far as possible
 * to a folder, a host application, a terminal pane and a window. The scan first gathers
 * applications, the process table, Tern panes and T3 Code sessions, then hands the assembly step
 * plain data and callbacks, so that step asks the system nothing directly. The assembly walks from
 * each agent up through its parents, and the ancestors found there decide the host, the pane and
 * which windows may be its own. Where the evidence fits more than one window, none is reported.
 * Sessions read from T3 Code are merged in last and replace those found under the same host
 * application.
 */
#include "AgentSessionScanner.h"

#include "AgentSessionMetadataResolver.h"
#include "GnuScreenWindows.h"
#include "Processes.h"
#include "T3CodeThreads.h"
#include "TaskGroup.h"
#include "TernPanes.h"
#include "TmuxPanes.h"
#include "WindowList.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <span>

#include <unistd.h>

namespace zentrope {

namespace {

// Bounds each walk up the parents, so a table whose parent links form a loop ends after 32 steps
// and does not hang the scan.
constexpr int mostAncestors = 32;

// Works on the text alone: "/opt/./x/" becomes "/opt/x", but symbolic links are not resolved.
QString standardized(const QString& path) { return QDir::cleanPath(path); }

const QString displayVariable = QStringLiteral("DISPLAY");
const QString sessionVariable = QStringLiteral("XDG_SESSION_ID");

// ":0", ":0.0" and "unix:0" name the same display.
QString displayName(QString display) {
    // Removes four characters and keeps the colon, so "unix:0" becomes ":0".
    if (display.startsWith(QLatin1String("unix:"))) display.remove(0, 4);
    // The dot is sought after the last colon so that a host name keeps its own dots:
    // "my.host:10.0" becomes "my.host:10". Text without a colon is left as it is.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon) display.truncate(dot);
    return display;
}

// A process and its ancestors, nearest first.
std::vector<std::int32_t> lineage(std::int32_t pid,
                                  const QHash<std::int32_t, const AgentSessionScanner::ProcessRow*>& rowsByProcess) {
    std::vector<std::int32_t> chain;
    // Process 1 and below end the walk. A process is added before its row is looked up, so one
    // that is missing from the table still stands at the end of the chain.
    for (std::int32_t next = pid; next >= 2 && chain.size() < std::size_t(mostAncestors);) {
        chain.push_back(next);
        const auto row = rowsByProcess.find(next);
        if (row == rowsByProcess.end()) break;
        next = (*row)->parent;
    }
    return chain;
}

// A missing, non-decimal or zero WINDOWID all give none; zero is no window in X11.
std::optional<std::uint32_t> windowNamedIn(const std::optional<AgentSessionScanner::Environment>& environment) {
    bool ok = false;
    const std::uint32_t id = environment ? environment->value(QStringLiteral("WINDOWID")).toUInt(&ok) : 0;
    return ok && id ? std::optional(id) : std::nullopt;
}

} // namespace

// The tests on the text come first, so the file system is asked just for paths that passed them.
// "/" is refused because a process started without a folder of its own often sits there.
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
                // If the windows cannot be listed the scan goes on with none, and sessions then
                // simply lack a window.
                if (!windows) return rows;
                for (const platform::WindowInfo& window : *windows) {
                    // A window without a process cannot be tied to an agent's ancestors. Other
                    // layers and this program's own windows are left out, since they would add to
                    // the window counts that hostWindow() relies on.
                    if (window.processID && window.layer == 0 && !window.isOwn)
                        rows.push_back(
                            {window.id, *window.processID, window.applicationName, window.title, window.isDialog});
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
        // An application that is not regular never becomes a host. If it comes from a .desktop
        // file its process is remembered, and agents below it with neither pane nor host are later
        // left out as headless.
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
        // Registers the bundle under its given and its resolved path, so a process started through
        // a symbolic link still finds its host. The resolved path is empty when the file does not
        // exist, hence the check; the first application to claim a path keeps it.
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
    // The task writes `panes` by reference, so nothing may touch that map until the group has been
    // waited for.
    if (ternTool) group.async([&] { panes = TernPanes::load(*ternTool, *services.processes); });
    const std::vector<ProcessRow> rows = liveProcesses(*services.processes);
    std::vector<AgentSession> hosted;
    if (!instances.empty()) {
        // Started after the process table is complete because it reads `rows`. The instances are
        // handled one after another in a single task, so appending to `hosted` needs no lock.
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
    // Both tasks fill local variables that are read below; without this wait those reads would
    // race with the writes.
    group.wait();

    // Holds failed lookups too, as an empty value, so a process whose path cannot be read is asked
    // just once per scan although many agents may share it as an ancestor.
    QHash<std::int32_t, std::optional<QString>> executableCache;
    const auto executablePath = [&](std::int32_t pid) -> std::optional<QString> {
        if (const auto it = executableCache.find(pid); it != executableCache.end()) return *it;
        return *executableCache.insert(pid, services.processes->executablePath(pid));
    };
    QHash<std::int32_t, std::optional<HostReference>> hostCache;
    const auto host = [&](std::int32_t pid) -> std::optional<HostReference> {
        if (const auto it = hostCache.find(pid); it != hostCache.end()) return *it;
        std::optional<HostReference> found;
        // A process that is itself an application matches by number. A helper process has no entry
        // of its own and is matched through the bundle its executable lies in.
        if (const auto it = hostsByProcess.find(pid); it != hostsByProcess.end()) {
            found = *it;
        } else if (const auto path = executablePath(pid)) {
            if (const auto bundle = services.bundlePath(*path); bundle && hostsByBundlePath.contains(*bundle))
                found = hostsByBundlePath.value(*bundle);
        }
        return *hostCache.insert(pid, found);
    };
    // The callbacks hold references to locals of this function, so the inputs must not be kept
    // beyond it. The folder callback hides unusable folders, which leaves room for the one from
    // the metadata.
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
    inputs.screenClient = [&](const GnuScreenWindow& window) {
        return GnuScreenWindows::attachedClient(window, *services.processes);
    };
    inputs.desktop = services.desktop;
    const AgentSessionMetadataResolver resolver{services.processes, services.homeDirectory, services.isWritable};
    inputs.metadata = [&](const ProcessRow& row, const QString& agent, const std::optional<QString>& path) {
        // `path` has already passed the folder callback, so the resolver gets none, not "/", for
        // an agent that runs in the root folder.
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
    // The first row of a process number wins. The map points into `in.rows`, which must not change
    // while it is in use.
    for (const ProcessRow& row : in.rows) {
        if (!rowsByProcess.contains(row.pid)) rowsByProcess.insert(row.pid, &row);
    }
    // Filled for all agents before sessions are built, because the test for an agent above another
    // has to work whatever the order of the process table.
    QHash<std::int32_t, Entry> entries;
    std::vector<const ProcessRow*> agentRows;
    for (const ProcessRow& row : in.rows) {
        const auto agent = row.arguments ? agentName(*row.arguments) : agentName(row.command);
        if (!agent) continue;
        std::optional<QString> path = in.directory(row.pid);
        const AgentSessionMetadata meta = in.metadata(row, *agent, path);
        // For Codex the folder recorded with the thread overrides the process's own. For other
        // agents it just fills a gap, and an agent with no folder from either source is dropped
        // here, so it does not count as an ancestor agent later.
        if (*agent == QLatin1String("Codex") && meta.workspacePath) {
            path = meta.workspacePath;
        } else if (!path) {
            path = meta.workspacePath;
            if (!path) continue;
        }
        entries.insert(row.pid, {*agent, *path, meta});
        agentRows.push_back(&row);
    }

    // The terminals (tabs, windows) each process runs: the processes with one below it and none
    // between, since a terminal may start its shells through a helper of its own.
    WindowClues clues;
    clues.environment = in.environment;
    for (const ProcessRow& row : in.rows) {
        if (!row.hasTerminal) continue;
        // Take a terminal 100, its helper 110 without a tty, a shell 120 and an agent 130, both
        // with one. From 120 the walk passes 110 and reaches 100, so both list 120. From 130 it
        // stops at 120, which has a tty itself. So 100 counts one terminal and not two.
        for (std::int32_t above = row.parent, steps = 0; above >= 2 && steps < mostAncestors; ++steps) {
            clues.terminals[above].push_back(row.pid);
            const auto parent = rowsByProcess.find(above);
            if (parent == rowsByProcess.end() || (*parent)->hasTerminal) break;
            above = (*parent)->parent;
        }
    }
    std::vector<AgentSession> result;
    QSet<QString> seenKeys;
    for (const ProcessRow* row : agentRows) {
        const Entry& entry = entries[row->pid];
        std::optional<HostReference> host;
        std::optional<TerminalPane> pane;
        // A pane of the agent's own process takes precedence; the walk below fills in the nearest
        // ancestor's pane just when there is none.
        if (const auto it = in.panes.find(row->pid); it != in.panes.end()) pane = *it;
        bool hasAncestorAgent = false;
        std::vector<std::int32_t> ancestors;
        std::int32_t next = row->parent;
        // One walk collects four things: whether another agent stands above, the nearest pane, the
        // nearest host and the list of ancestors itself.
        for (int visited = 0; next >= 2 && visited < mostAncestors; ++visited) {
            const std::int32_t ancestor = next;
            // The comparison with the agent's own number matters when parent links form a loop:
            // the agent must not be taken for its own ancestor and dropped.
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
                // Asked just when there is neither pane nor host, since either of these already
                // shows that somebody can see the agent.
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
        // An agent started by another agent is represented by the outer one. Without a terminal or
        // a host there is nowhere a user could reach it.
        if (hasAncestorAgent || (!row->hasTerminal && !host)) continue;
        // Two processes with the same agent, folder and pane or parent count as one session, for
        // example "Codex|/w/shop|parent 120", and the first in table order is kept. Different
        // parents keep two shells in one folder apart.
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
        // Starts as the agent's environment and is exchanged for the attached client's, because
        // WINDOWID has to come from the terminal that shows the agent. `environment` stays the
        // agent's own for the desktop check.
        std::optional<Environment> windowEnvironment = environment;
        // A multiplexer's server owns no window of the agent's: the terminal its one attached
        // client runs in does, and shows the agent once the multiplexer shows it there.
        const auto attach = [&](std::optional<std::int32_t> client) {
            // Clearing first means that without a client no ancestor is left, so neither a window
            // nor a terminal class is derived from the multiplexer's server.
            ancestors.clear();
            if (!client) return;
            ancestors = lineage(*client, rowsByProcess);
            windowEnvironment = in.environment(*client);
            // The client's nearest host supplies a name if the agent's own ancestors gave none; a
            // name found earlier stays, and the host URL is not touched.
            const auto clientHost = std::find_if(ancestors.begin(), ancestors.end(),
                                                 [&](std::int32_t pid) { return in.host(pid).has_value(); });
            if (!session.hostName && clientHost != ancestors.end()) session.hostName = in.host(*clientHost)->name;
        };
        const auto tmux = environment ? TmuxPanes::pane(*environment) : std::nullopt;
        // A process started from a window of screen keeps its variables; only the server's own
        // descendants run in it.
        auto screen = environment ? GnuScreenWindows::window(*environment) : std::nullopt;
        if (screen && std::find(ancestors.begin(), ancestors.end(), GnuScreenWindows::server(*screen)) == ancestors.end())
            screen.reset();
        if (tmux && screen) {
            // One inside the other: which of them shows which cannot be told.
            ancestors.clear();
        } else if (tmux) {
            session.tmuxPane = tmux;
            attach(in.tmuxClient(*tmux));
        } else if (screen) {
            session.screenWindow = screen;
            attach(in.screenClient(*screen));
        }
        // Copied for each agent: the terminals are common to all, but the title and the named
        // window belong to this one.
        WindowClues agentClues = clues;
        // A title that is merely the newest in the folder may belong to another session there, so
        // it may label this one but must not choose its window.
        agentClues.threadTitle = entry.meta.threadTitleIsNewestInFolder ? std::nullopt : session.threadTitle;
        agentClues.namedWindow = windowNamedIn(windowEnvironment);
        session.hostWindow = hostWindow(ancestors, in.windows, agentClues);
        // The chosen window's class is exact. Without a window, the class is still known if all
        // main windows of the terminal share it.
        if (session.inTerminal)
            session.terminalClass = session.hostWindow ? session.hostWindow->windowClass : terminalClass(ancestors, in.windows);
        // A window here is on this desktop; without one, the agent's own word decides, so that
        // nothing is written into the folder of an agent on another display or login session.
        if (!session.hostWindow && !pane && !isOnThisDesktop(environment, in.desktop)) continue;
        result.push_back(std::move(session));
    }
    sort(result);
    return result;
}

bool AgentSessionScanner::isOnThisDesktop(const std::optional<Environment>& environment, const Environment& desktop) {
    // An unreadable environment counts as being here, so a session is not lost for want of
    // evidence.
    if (!environment) return true;
    const QString display = environment->value(displayVariable), ourDisplay = desktop.value(displayVariable);
    // Compared whenever this desktop has a display: against ":0", an agent without DISPLAY counts
    // as elsewhere, while ":0.0" and "unix:0" match.
    if (!ourDisplay.isEmpty() && displayName(display) != displayName(ourDisplay)) return false;
    const QString session = environment->value(sessionVariable), ourSession = desktop.value(sessionVariable);
    // The login session is weaker evidence and rules an agent out just when both sides state one
    // and they differ.
    return session.isEmpty() || ourSession.isEmpty() || session == ourSession;
}

namespace {

using WindowRow = AgentSessionScanner::WindowRow;

// The windows of a process that can hold a terminal.
std::vector<const WindowRow*> mainWindowsOf(std::int32_t process, const std::vector<WindowRow>& windows) {
    // The pointers refer into `windows`, so they hold as long as that vector is unchanged.
    std::vector<const WindowRow*> owned;
    for (const WindowRow& window : windows) {
        if (window.process == process && !window.isDialog) owned.push_back(&window);
    }
    return owned;
}

// The only window whose title holds the text.
const WindowRow* titled(const std::vector<const WindowRow*>& owned, const std::optional<QString>& text) {
    const QString wanted = text ? text->trimmed() : QString();
    // An empty text is contained in any title and would match everything, so it is refused first.
    if (wanted.isEmpty()) return nullptr;
    const WindowRow* found = nullptr;
    for (const WindowRow* window : owned) {
        if (!window->title.contains(wanted, Qt::CaseInsensitive)) continue;
        // A second match makes the title ambiguous, and no window is better than a wrong one.
        if (found) return nullptr;
        found = window;
    }
    return found;
}

// Whether a terminal of the process other than the agent's own (one of `lineage`) names the
// same window, or may: tabs of one window all name it.
bool namedByAnother(std::uint32_t window, std::int32_t process, std::span<const std::int32_t> lineage,
                    const AgentSessionScanner::WindowClues& clues) {
    for (const std::int32_t child : clues.terminals.value(process)) {
        // Skips the terminal the agent itself runs in, which names the same window by right.
        if (std::find(lineage.begin(), lineage.end(), child) != lineage.end()) continue;
        const auto environment = clues.environment(child);
        // A terminal whose environment cannot be read might name this window too, so it counts
        // against it.
        if (!environment || windowNamedIn(environment) == window) return true;
    }
    return false;
}

} // namespace

std::optional<HostWindow> AgentSessionScanner::hostWindow(const std::vector<std::int32_t>& ancestors,
                                                          const std::vector<WindowRow>& windows, const WindowClues& clues) {
    // The nearest ancestor that owns a main window settles the answer; those without windows, such
    // as shells, are passed over.
    for (std::size_t i = 0; i < ancestors.size(); ++i) {
        const std::int32_t ancestor = ancestors[i];
        const std::vector<const WindowRow*> owned = mainWindowsOf(ancestor, windows);
        if (owned.empty()) continue;
        // A project's name is no proof: a shell in that folder titles its window with it too.
        const WindowRow* chosen = titled(owned, clues.threadTitle);
        // More terminals than windows means that some window holds several, so neither the count
        // nor WINDOWID can tell which one shows the agent. With three terminals in two windows
        // just the title can decide. With one of each, the single window is taken; with two of
        // each, WINDOWID decides if no other terminal may name the same window.
        if (!chosen && clues.terminals.value(ancestor).size() <= owned.size()) {
            if (owned.size() == 1) chosen = owned.front();
            // The first `i` ancestors are the processes between the agent and this window owner,
            // the agent included.
            const std::span<const std::int32_t> lineage(ancestors.data(), i);
            for (const WindowRow* window : owned) {
                if (!chosen && clues.namedWindow == window->id && !namedByAnother(window->id, ancestor, lineage, clues))
                    chosen = window;
            }
        }
        // Stops here and does not climb further: a window of a process above this terminal would
        // not be the one that shows the agent.
        if (!chosen) return std::nullopt;
        return HostWindow{chosen->process, chosen->id, chosen->windowClass};
    }
    return std::nullopt;
}

std::optional<QString> AgentSessionScanner::terminalClass(const std::vector<std::int32_t>& ancestors,
                                                          const std::vector<WindowRow>& windows) {
    for (const std::int32_t ancestor : ancestors) {
        const std::vector<const WindowRow*> owned = mainWindowsOf(ancestor, windows);
        if (owned.empty()) continue;
        // The comparison ignores case, so "Term" and "term" count as one class and the first
        // window's spelling is returned. Mixed classes give none, and as in hostWindow() no higher
        // ancestor is tried.
        const bool shared = std::all_of(owned.begin(), owned.end(), [&](const WindowRow* window) {
            return window->windowClass.compare(owned.front()->windowClass, Qt::CaseInsensitive) == 0;
        });
        return shared ? std::optional(owned.front()->windowClass) : std::nullopt;
    }
    return std::nullopt;
}

// An agent run by a hosting application shows up both as a process and in that application's own
// data. The hosted entry is kept, and process sessions whose host URL has the same cleaned path
// are removed. Sessions without a host URL stay, and with no hosted sessions nothing is removed.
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
    // Needed again after sessions() has sorted, because the hosted sessions were appended at the
    // end.
    sort(processSessions);
    return processSessions;
}

void AgentSessionScanner::sort(std::vector<AgentSession>& sessions) {
    // Orders by project, then agent, then title. The sort is stable, so sessions equal in all
    // three keep the order they came in.
    std::stable_sort(sessions.begin(), sessions.end(), [](const AgentSession& a, const AgentSession& b) {
        const QString projectA = a.projectName(), projectB = b.projectName();
        if (projectA != projectB) return plainTextLess(projectA, projectB);
        if (a.agent != b.agent) return plainTextLess(a.agent, b.agent);
        return plainTextLess(a.title(), b.title());
    });
}

} // namespace zentrope

#pragma once

#include "AgentSession.h"
#include "AgentSessionMetadata.h"
#include "GnuScreenWindow.h"
#include "TmuxPane.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class Processes;
class Workspace;
} // namespace platform

// Finds the AI coding-agent sessions running on this desktop: agent processes placed in their
// project folders and host applications, merged with the threads of running T3 Code
// applications, sorted. Keeps nothing between calls; never reports errors.
class AgentSessionScanner {
public:
    // One process of the table.
    struct ProcessRow {
        std::int32_t pid = 0;
        std::int32_t parent = 0;
        bool hasTerminal = false;
        QString command;
        // The kernel's argument strings cut to what recognition needs; none for rows of a text
        // listing.
        std::optional<QStringList> arguments{};
        std::optional<QString> processName{};
        friend bool operator==(const ProcessRow& a, const ProcessRow& b);
    };

    // The application that hosts a process: its name and its desktop entry.
    struct HostReference {
        std::optional<QString> name;
        std::optional<QUrl> url;
        friend bool operator==(const HostReference&, const HostReference&) = default;
    };

    // One ordinary top-level window of the desktop, front to back.
    struct WindowRow {
        std::uint32_t id = 0;
        std::int64_t process = 0;
        QString windowClass;
        QString title;
        // A dialog or a transient window.
        bool isDialog = false;
    };

    // The system services a scan reads; tests replace each.
    struct Services {
        std::shared_ptr<platform::Processes> processes;
        std::shared_ptr<platform::Workspace> workspace;
        // The home folder holding the agents' own files.
        QString homeDirectory;
        // Whether the user may write into a folder.
        std::function<bool(const QString&)> isWritable;
        // The "bundle" of an executable: see Workspace::bundlePath(forExecutable).
        std::function<std::optional<QString>(const QString&)> bundlePath;
        // Whether an application bundle runs without a presence in the taskbar.
        std::function<bool(const QString&)> isBackgroundBundle;
        // The desktop's ordinary windows with their processes; none when not given.
        std::function<std::vector<WindowRow>()> windows{};
        // This desktop's DISPLAY and XDG_SESSION_ID, where set.
        QHash<QString, QString> desktop{};
        // The desktop's services and the user's home folder.
        static Services live();
    };

    // Program name of an agent command → the agent's display name.
    static const std::map<QString, QString>& agents();
    // Interpreters an agent may run behind as a script.
    static const QSet<QString>& launchers();

    // The process table of `ps -o pid,ppid,tty,args`-like text, in line order.
    static std::vector<ProcessRow> processes(const QString& psOutput);
    static std::optional<QString> agentName(const QString& command);
    static std::optional<QString> agentName(const QStringList& arguments);
    // The arguments of a Darwin-style argument reply (argc, executable path, strings), cut.
    static QStringList procArgs(const QByteArray& reply);
    // Argument strings cut to what recognition needs: all (at most 65) for the agents whose
    // options the metadata reads, one more for launchers and "rex", the program alone otherwise.
    static QStringList cutArguments(const QStringList& strings, qsizetype argc);
    // The program name of a path: its last component without extension.
    static QString programName(const QString& path);
    static QStringList arguments(const ProcessRow& row);
    static bool isAntigravityLanguageServer(const QStringList& arguments);
    // A remote-login daemon, a "rex" server, or an application without a taskbar presence.
    static bool isHeadlessServer(const ProcessRow& row, const std::optional<QString>& executablePath,
                                 const std::function<bool(const QString&)>& isBackgroundBundle = {});
    // The live table: arguments of the user's own processes only.
    static std::vector<ProcessRow> liveProcesses(platform::Processes& processes);

    // Every session running now, sorted. Blocks its caller; never on the main thread.
    static std::vector<AgentSession> scan();
    static std::vector<AgentSession> scan(const Services& services);

    using DirectoryLookup = std::function<std::optional<QString>(std::int32_t)>;
    using Environment = QHash<QString, QString>;
    using EnvironmentLookup = std::function<std::optional<Environment>(std::int32_t)>;
    using HostLookup = std::function<std::optional<HostReference>(std::int32_t)>;
    using MetadataLookup = std::function<AgentSessionMetadata(const ProcessRow&, const QString&, const std::optional<QString>&)>;
    struct AssemblyInputs {
        std::vector<ProcessRow> rows;
        DirectoryLookup directory;
        HostLookup host;
        QHash<std::int32_t, TerminalPane> panes{};
        std::optional<HostReference> paneHost{};
        DirectoryLookup executablePath = [](std::int32_t) { return std::optional<QString>(); };
        QSet<std::int32_t> backgroundAppPIDs{};
        MetadataLookup metadata = [](const ProcessRow&, const QString&, const std::optional<QString>&) {
            return AgentSessionMetadata{};
        };
        std::function<bool(const QString&)> isBackgroundBundle{};
        std::vector<WindowRow> windows{};
        EnvironmentLookup environment = [](std::int32_t) { return std::optional<Environment>(); };
        // The process of the one tmux client that shows a pane.
        std::function<std::optional<std::int32_t>(const TmuxPane&)> tmuxClient = [](const TmuxPane&) {
            return std::optional<std::int32_t>();
        };
        // The process of the one screen client attached to a window's session.
        std::function<std::optional<std::int32_t>(const GnuScreenWindow&)> screenClient = [](const GnuScreenWindow&) {
            return std::optional<std::int32_t>();
        };
        Environment desktop{};
    };
    // The sessions of agent processes, sorted.
    static std::vector<AgentSession> sessions(const AssemblyInputs& inputs);
    // What tells the window that shows an agent apart from the other windows of its terminal.
    struct WindowClues {
        std::optional<QString> threadTitle{};
        // The window the agent's terminal named in its environment (WINDOWID).
        std::optional<std::uint32_t> namedWindow{};
        // Each process's terminals, its tabs and windows: the processes with a terminal below it
        // and none between.
        QHash<std::int32_t, std::vector<std::int32_t>> terminals{};
        // The environment of such a child, for the window its terminal named.
        EnvironmentLookup environment = [](std::int32_t) { return std::optional<Environment>(); };
    };
    // The window that shows an agent, of the nearest ancestor that owns windows (dialogs and
    // transient windows hold no terminal and do not count): the only one of its windows whose
    // title names the thread (a tabbed window takes its current tab's title); else, where that
    // process runs no more terminals than it has windows, so that no tab can hide the agent, its
    // only window or the one the terminal named in the agent's environment, when no other
    // terminal of the process names that window too (tabs of one window share it). None when
    // nothing of that tells: a key pressed into a guess lands in another program.
    static std::optional<HostWindow> hostWindow(const std::vector<std::int32_t>& ancestors,
                                                const std::vector<WindowRow>& windows, const WindowClues& clues);
    // The class of the windows of the nearest ancestor that owns windows, when they share one.
    static std::optional<QString> terminalClass(const std::vector<std::int32_t>& ancestors,
                                                const std::vector<WindowRow>& windows);
    // Whether an agent runs on this desktop, by its environment: it names this X display (an
    // agent started from a console or over ssh names none) and no other login session. A login
    // session either side does not name counts as the same.
    static bool isOnThisDesktop(const std::optional<Environment>& environment, const Environment& desktop);
    // Process sessions without those a hosted session's application runs, with the hosted ones.
    static std::vector<AgentSession> merge(std::vector<AgentSession> processSessions,
                                           const std::vector<AgentSession>& hostedSessions);
    // Stable: project name, agent, then title, in plain text order.
    static void sort(std::vector<AgentSession>& sessions);

    // A folder that can hold an inbox: not "/", inside no application bundle, writable.
    static bool isUsableFolder(const QString& path, const std::function<bool(const QString&)>& isWritable);
};

} // namespace zentrope

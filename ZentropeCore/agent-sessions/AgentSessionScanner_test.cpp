/*
 * The tests hand AgentSessionScanner invented process tables, windows and environments and compare
 * the sessions or windows that come back. They work at three depths: rules such as sort, merge,
 * hostWindow and isOnThisDesktop are called directly with values; sessions() runs on
 * AssemblyInputs, mostly built by the inputs helper; and scan() runs on Services filled with a
 * fake process table and a fake workspace. Process numbers tie the parts together, since the same
 * pid keys the rows, folders, environments, open files and window owners of a test.
 */
#include "AgentSessionScanner.h"

#include "FakeProcesses.h"
#include "FakeWorkspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Row = AgentSessionScanner::ProcessRow;
using Host = AgentSessionScanner::HostReference;

const Host terminal{QString("Terminal"), QUrl::fromLocalFile("/usr/share/applications/terminal.desktop")};
const Host ternHost{QString("Tern"), QUrl::fromLocalFile("/usr/share/applications/so.stencil.tern.desktop")};

// Each process gets the folder /p/shop, so the project reads "shop", and pid 100 alone has a host.
// A table that wants a hosted agent must therefore give its terminal application pid 100. What is
// not set here keeps the defaults of AssemblyInputs: no windows, no readable environment, empty
// metadata.
AgentSessionScanner::AssemblyInputs inputs(std::vector<Row> rows) {
    AgentSessionScanner::AssemblyInputs in{std::move(rows), [](std::int32_t) { return std::optional<QString>("/p/shop"); },
                                           [](std::int32_t pid) -> std::optional<Host> {
                                               if (pid == 100) return terminal;
                                               return std::nullopt;
                                           }};
    return in;
}

// Joins title and detail into one string, with "-" for a missing detail, so that a single list
// comparison covers the order, the count and both texts, and a failure prints them readably.
QStringList titles(const std::vector<AgentSession>& sessions) {
    QStringList result;
    for (const auto& s : sessions) result << s.title() + " [" + s.detail().value_or("-") + "]";
    return result;
}

TEST(AgentSessionScanner, AssemblesSessionsFromTheProcessTree) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        // Keyed by the process at the root of a pane, not by the agent running in it.
        QHash<std::int32_t, TerminalPane> panes;
        QStringList expected;
    };
    // The application has no terminal itself. An agent reaches it through its parents: 102 to
    // shell 101 to 100, where the host lookup answers.
    const Row terminalApp{100, 1, false, "/usr/bin/gnome-terminal"};
    const Row shell{101, 100, true, "bash"};
    // An agent below another agent adds no session: 103 runs claude.js under 102. Two equal agents
    // with one parent count once, but under the shells 101 and 104 they count twice, even with
    // identical titles. An agent below a remote-login daemon is dropped although it has a
    // terminal. With neither terminal nor host there is no session, while a terminal alone
    // suffices and leaves the detail empty. In the pane case 81 and 82 share parent 80 and give
    // one session, named after the pane's host and title.
    const Case cases[] = {
        {"outer agent only", {terminalApp, shell, {102, 101, true, "claude"}, {103, 102, true, "node /x/claude.js"}}, {},
         {"shop · Claude Code · Terminal [Terminal]"}},
        {"same parent dedupes", {terminalApp, shell, {102, 101, true, "codex"}, {103, 101, true, "codex"}}, {},
         {"shop · Codex · Terminal [Terminal]"}},
        {"different parents", {terminalApp, shell, {104, 100, true, "bash"}, {102, 101, true, "codex"}, {103, 104, true, "codex"}},
         {},
         {"shop · Codex · Terminal [Terminal]", "shop · Codex · Terminal [Terminal]"}},
        {"ssh without host", {{50, 1, false, "sshd", std::nullopt, QString("sshd-session")}, {51, 50, true, "bash"}, {52, 51, true, "claude"}},
         {},
         {}},
        {"no terminal no host", {{60, 1, false, "launcher"}, {61, 60, false, "claude"}}, {}, {}},
        {"parent 1 with terminal", {{70, 1, true, "claude"}}, {}, {"shop · Claude Code [-]"}},
        {"tern pane", {{80, 1, false, "tern-shell"}, {81, 80, true, "claude"}, {82, 80, true, "claude"}},
         {{80, TerminalPane{"9", "deploy"}}},
         {"shop · Claude Code · Tern · deploy [Tern · deploy]"}},
    };
    for (const Case& c : cases) {
        auto in = inputs(c.rows);
        in.panes = c.panes;
        // Set for all cases, although just the last one has a pane: the other expected titles show
        // that this host is not used for agents outside a pane.
        in.paneHost = ternHost;
        EXPECT_EQ(titles(AgentSessionScanner::sessions(in)), c.expected) << c.name;
    }
}

TEST(AgentSessionScanner, ProjectFoldersComeFromMetadataWhenTheProcessHasNone) {
    auto in = inputs({{70, 1, true, "codex"}, {71, 1, true, "claude"}, {72, 1, true, "gemini"}});
    // Process 70 reports /tmp, and the other two report no folder at all, so both ways of falling
    // back to the metadata are exercised.
    in.directory = [](std::int32_t pid) -> std::optional<QString> { return pid == 70 ? std::optional<QString>("/tmp") : std::nullopt; };
    // The folder from the metadata replaces /tmp for 70 and fills the gap for 72. Process 71 has a
    // folder from neither source and yields no session, hence two results from three agents.
    in.metadata = [](const Row& row, const QString&, const std::optional<QString>&) {
        if (row.pid == 70) return AgentSessionMetadata{"Thread", "/u/shop"};
        if (row.pid == 72) return AgentSessionMetadata{{}, "/u/site"};
        return AgentSessionMetadata{};
    };
    const auto sessions = AgentSessionScanner::sessions(in);
    // Stops the test here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].projectURL.path(), "/u/shop");
    EXPECT_EQ(sessions[0].threadTitle, "Thread");
    EXPECT_EQ(sessions[1].projectURL.path(), "/u/site");
}

TEST(AgentSessionScanner, OrdersByProjectAgentAndTitleInPlainTextOrder) {
    // The input is deliberately out of order on each key: project, agent and title.
    std::vector<AgentSession> sessions{
        {"Codex", QUrl::fromLocalFile("/p/alpha")},
        {"Codex", QUrl::fromLocalFile("/p/Zeta")},
        {"Claude Code", QUrl::fromLocalFile("/p/alpha"), {}, QString("b")},
        {"Claude Code", QUrl::fromLocalFile("/p/alpha"), {}, QString("a")},
    };
    AgentSessionScanner::sort(sessions);
    // Plain text order puts upper case before lower case, so "Zeta" precedes "alpha"; a
    // locale-aware or case-insensitive comparison would reverse them. Within alpha, "Claude Code"
    // precedes "Codex", and the two equal agents are then separated by their titles, a before b.
    EXPECT_EQ(titles(sessions), (QStringList{"Zeta · Codex [-]", "alpha · Claude Code · a [a]", "alpha · Claude Code · b [b]",
                                             "alpha · Codex [-]"}));
}

TEST(AgentSessionScanner, HostedSessionsReplaceTheProcessesTheirApplicationRuns) {
    // The desktop entry is spelled /a/../t3.desktop here and /t3.desktop in the hosted thread.
    // Both name one file once the path is normalised, so comparing the raw URLs would leave the
    // process in the result as a duplicate.
    AgentSession process{"Codex", QUrl::fromLocalFile("/p/shop"), {}, QString("T3 Code"), QUrl::fromLocalFile("/a/../t3.desktop")};
    AgentSession other{"Codex", QUrl::fromLocalFile("/p/site"), {}, QString("Terminal"), terminal.url};
    AgentSession thread{"Codex", QUrl::fromLocalFile("/p/shop"), {}, QString("T3 Code"), QUrl::fromLocalFile("/t3.desktop")};
    thread.threadTitle = "Fix";
    const auto merged = AgentSessionScanner::merge({process, other}, {thread});
    EXPECT_EQ(merged, (std::vector<AgentSession>{thread, other}));
    // Without hosted sessions nothing is dropped, not even a process whose host is T3 Code.
    EXPECT_EQ(AgentSessionScanner::merge({process, other}, {}), (std::vector<AgentSession>{process, other}));
}

TEST(AgentSessionScanner, ScansThroughItsServices) {
    // An empty home folder keeps the agent files of whoever runs the tests from influencing titles
    // and folders.
    QTemporaryDir home;
    auto processes = std::make_shared<platform::FakeProcesses>();
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    processes->entries = {{100, 1, false, "editor", 1000}, {101, 100, true, "bash", 1000}, {102, 101, true, "claude", 1000},
                          {103, 1, true, "codex", 0}};
    // Process 103 has arguments that name an agent, but it belongs to user 0 and has no folder
    // below; the single expected session is that of 102.
    processes->argumentLists = {{102, {"/usr/bin/claude"}}, {103, {"/usr/bin/codex"}}};
    processes->folders = {{102, "/p/shop"}};
    processes->executables = {{100, "/opt/Editor/editor"}, {101, "/opt/Editor/resources/helper"}};
    workspace->applications = {{100, "Editor", "editor", QUrl::fromLocalFile("/apps/editor.desktop"), "/opt/Editor/editor", true}};
    AgentSessionScanner::Services services{processes, workspace, home.path(), [](const QString&) { return true; },
                                           &platform::Workspace::bundlePath, {}};
    // The owner is process 100, the grandparent of agent 102. It has one window and one terminal
    // directly below it, shell 101, so no tab can hide the agent and window 7 is the answer.
    services.windows = [] { return std::vector<AgentSessionScanner::WindowRow>{{7, 100, "Editor", "shop"}}; };
    const auto sessions = AgentSessionScanner::scan(services);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].title(), "shop · Claude Code · Editor");
    EXPECT_EQ(sessions[0].hostURL, QUrl::fromLocalFile("/apps/editor.desktop"));
    // HostWindow lists process, then window id, while WindowRow lists id, then process: 100 and 7
    // swap places between the two.
    EXPECT_EQ(sessions[0].hostWindow, (HostWindow{100, 7, "Editor"}));
    EXPECT_TRUE(sessions[0].inTerminal);
}

TEST(AgentSessionScanner, ScansWindowsOnlyWhereTheyAreKnownAndAgentsOnlyOfThisDesktop) {
    QTemporaryDir home;
    auto processes = std::make_shared<platform::FakeProcesses>();
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    // An xterm running a tmux client; the tmux server with Claude Code in pane %3; one
    // xfce4-terminal process with two windows, Gemini CLI in one of them; Codex and OpenCode from
    // a terminal of another display and another login session, Codex again from a console; OMP in
    // window 0 of a GNU screen session attached in another xterm.
    processes->entries = {{400, 1, false, "xterm", 1000},   {401, 400, true, "tmux: client", 1000},
                          {300, 1, false, "tmux: server", 1000}, {301, 300, true, "bash", 1000},
                          {302, 301, true, "claude", 1000},  {700, 1, false, "xfce4-terminal", 1000},
                          {701, 700, true, "bash", 1000},    {702, 701, true, "gemini", 1000},
                          {703, 700, true, "bash", 1000},    {801, 1, true, "codex", 1000},
                          {802, 1, true, "opencode", 1000}, {803, 1, true, "codex", 1000},
                          {450, 1, false, "xterm", 1000},    {451, 450, true, "screen", 1000},
                          {460, 451, false, "screen", 1000}, {461, 460, true, "bash", 1000},
                          {462, 461, true, "omp", 1000}};
    processes->argumentLists = {{302, {"claude"}}, {702, {"gemini"}}, {801, {"codex"}}, {802, {"opencode"}}, {803, {"codex"}},
                                {462, {"omp"}}};
    processes->folders = {{302, "/p/shop"}, {702, "/p/web"}, {801, "/p/far"}, {802, "/p/away"}, {803, "/p/console"},
                          {462, "/p/scr"}};
    // Process 302 names display :7 and is still expected, since an agent in tmux is placed through
    // the client showing its pane. The others are judged by their own values against display :0
    // and login session 2: 702 matches with :0.0, 801 differs in display, 802 in login session,
    // and 803 names no display.
    processes->environments = {{302, {{"TMUX", "/tmp/tmux-1000/default,300,0"}, {"TMUX_PANE", "%3"}, {"DISPLAY", ":7"}}},
                               {702, {{"DISPLAY", ":0.0"}, {"XDG_SESSION_ID", "2"}}},
                               {801, {{"DISPLAY", ":1"}}},
                               {802, {{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "5"}}},
                               {803, {{"XDG_SESSION_ID", "2"}}},
                               {462, {{"STY", "460.work"}, {"WINDOW", "0"}, {"DISPLAY", ":0"}}}};
    // The screen server draws into its one display's terminal, where the client waits.
    processes->executables = {{460, "/usr/bin/screen"}};
    // The shared /dev/pts/4 links screen server 460 to client 451, whose parent 450 owns window
    // 15. The server's other open files must not confuse that match.
    processes->openFiles = {{460, {"/dev/null", "/dev/pts/4", "/dev/ptmx", "/dev/ptmx"}}, {451, {"/dev/pts/4"}}};
    // Answers just for the socket path taken from the first comma-separated part of TMUX; any
    // other program or socket gets no reply. In the reply, pane %3 belongs to $1, whose client is
    // 401, a child of xterm 400. Client 999 is attached to $0 and must not be chosen.
    processes->tool = [](const QString& program, const QStringList& arguments) -> std::optional<QByteArray> {
        if (program != "tmux" || arguments.mid(0, 2) != QStringList{"-S", "/tmp/tmux-1000/default"}) return std::nullopt;
        return QByteArray("pane %1 $0\npane %3 $1\nclient 401 $1\nclient 999 $0\n");
    };
    AgentSessionScanner::Services services{processes, workspace, home.path(), [](const QString&) { return true; },
                                           &platform::Workspace::bundlePath, {}};
    services.windows = [] {
        return std::vector<AgentSessionScanner::WindowRow>{
            {9, 400, "XTerm", "tmux"}, {21, 700, "Xfce4-terminal", "Terminal"}, {22, 700, "Xfce4-terminal", "Terminal"},
            {15, 450, "XTerm", "screen"}};
    };
    services.desktop = {{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "2"}};
    const auto sessions = AgentSessionScanner::scan(services);
    // Six agents run, and the three from other displays, login sessions or a console are left out.
    // The message lists the titles found, which shows at once which agent slipped in or went
    // missing.
    ASSERT_EQ(sessions.size(), 3u) << titles(sessions).join(", ").toStdString();
    // Sorted by project: scr, shop, web.
    EXPECT_EQ(sessions[0].agent, "OMP");
    EXPECT_EQ(sessions[0].screenWindow, (GnuScreenWindow{"460.work", "0"}));
    EXPECT_EQ(sessions[0].hostWindow, (HostWindow{450, 15, "XTerm"}));
    EXPECT_EQ(sessions[1].agent, "Claude Code");
    EXPECT_EQ(sessions[1].tmuxPane, (TmuxPane{"/tmp/tmux-1000/default", "%3"}));
    EXPECT_EQ(sessions[1].hostWindow, (HostWindow{400, 9, "XTerm"}));
    EXPECT_EQ(sessions[2].agent, "Gemini CLI");
    // Process 700 owns two windows and nothing tells them apart: both are titled "Terminal" and
    // the agent's environment has no WINDOWID. The shared class is still reported.
    EXPECT_EQ(sessions[2].hostWindow, std::nullopt);
    EXPECT_EQ(sessions[2].terminalClass, "Xfce4-terminal");
}

TEST(AgentSessionScanner, HostWindowIsTheNearestAncestorsWindow) {
    using W = AgentSessionScanner::WindowRow;
    // Front to back: a plain xterm opened first is behind the agent's own xterm only by chance.
    // One kitty process with two windows, one konsole process with a preferences dialog.
    const std::vector<W> windows{{11, 500, "XTerm", "bash"},
                                 {12, 600, "XTerm", "claude"},
                                 {21, 700, "Gnome-terminal", "~/web"},
                                 {22, 700, "Gnome-terminal", "Fix login · shop"},
                                 {23, 700, "Gnome-terminal", "shop"},
                                 {31, 900, "kitty", "bash"},
                                 {32, 900, "kitty", "bash"},
                                 {42, 1000, "konsole", "Configure — Konsole", true},
                                 {41, 1000, "konsole", "bash — Konsole"}};
    using Children = QHash<std::int32_t, std::vector<std::int32_t>>;
    struct Case {
        const char* name;
        std::vector<std::int32_t> ancestors;
        std::optional<QString> thread;
        // The window the agent's own environment names; the windows named by neighbouring
        // terminals come from namedBy.
        std::optional<std::uint32_t> named;
        Children terminals;
        std::optional<std::uint32_t> window;
    };
    // As many terminals as windows for each process, three and three for 700, so these cases leave
    // no room for a hidden tab.
    const Children oneEach{{500, {501}}, {600, {601}}, {700, {801, 802, 803}}};
    // Which window each child's terminal names (WINDOWID); 999 hides its environment.
    const QHash<std::int32_t, std::uint32_t> namedBy{{801, 23}, {802, 22}, {803, 21}, {901, 31}, {902, 31},
                                                     {903, 32}, {1001, 41}, {1002, 41}};
    // Two checks interact. First the count: four terminals of 700 against its three windows mean a
    // tab may be hidden, so a named window is refused and only a title match, "Fix login" in
    // window 22, still decides. Then the neighbours: 900 has two terminals and two windows, but
    // 901 and 902 both name 31, so they are tabs of one window and the answer is none; with 903
    // naming 32 instead, 31 stands.
    const Case cases[] = {
        {"own terminal process", {601, 600, 1}, {}, {}, oneEach, 12},
        {"an agent in the first xterm gets that one", {501, 500, 1}, {}, {}, oneEach, 11},
        {"no window anywhere", {42, 1}, {}, {}, oneEach, {}},
        {"one server, the thread's title", {801, 700, 1}, "Fix login", {}, oneEach, 22},
        {"one server, the window its terminal named", {801, 700, 1}, {}, 23, oneEach, 23},
        // A shell in the project's folder titles its window with the project too: no proof.
        {"one server, the project's title alone: none", {801, 700, 1}, {}, {}, oneEach, {}},
        {"one server, nothing tells: none, not the frontmost", {801, 700, 1}, "Other thread", {}, oneEach, {}},
        {"a named window of another process is no answer", {801, 700, 1}, {}, 12, oneEach, {}},
        // A window with two tabs shows only one of them; the window's title is its current tab's.
        {"a tab behind another in the named window: none", {801, 700, 1}, {}, 23, {{700, {801, 802, 803, 804}}}, {}},
        {"a tab behind another in the only window: none", {601, 600, 1}, {}, {}, {{600, {601, 602}}}, {}},
        {"the thread's title is the current tab's", {801, 700, 1}, "Fix login", {}, {{700, {801, 802, 803, 804}}}, 22},
        // Tabs of one window name the same window; a window beside it can hold no second one.
        {"a tab beside another of the named window, one more window: none", {901, 900, 1}, {}, 31, {{900, {901, 902}}}, {}},
        {"the named window's only tab, another window beside it", {901, 900, 1}, {}, 31, {{900, {901, 903}}}, 31},
        {"another terminal whose window cannot be read: none", {901, 900, 1}, {}, 31, {{900, {901, 999}}}, {}},
        // A dialog is no room for a terminal.
        {"the only main window beside a dialog", {1001, 1000, 1}, {}, {}, {{1000, {1001}}}, 41},
        {"two tabs beside a dialog: none", {1001, 1000, 1}, {}, 41, {{1000, {1001, 1002}}}, {}},
    };
    for (const Case& c : cases) {
        AgentSessionScanner::WindowClues clues{c.thread, c.named, c.terminals};
        // Three different answers: no environment at all for 999, which stands for an unreadable
        // process, an empty one for pids without an entry, and otherwise a WINDOWID in decimal
        // text. An unreadable neighbour might share the named window, so it has to prevent an
        // answer.
        clues.environment = [&](std::int32_t pid) -> std::optional<AgentSessionScanner::Environment> {
            if (pid == 999) return std::nullopt;
            if (!namedBy.contains(pid)) return AgentSessionScanner::Environment{};
            return AgentSessionScanner::Environment{{"WINDOWID", QString::number(namedBy.value(pid))}};
        };
        const auto found = AgentSessionScanner::hostWindow(c.ancestors, windows, clues);
        EXPECT_EQ(found ? std::optional<std::uint32_t>(found->id) : std::nullopt, c.window) << c.name;
    }
    // Without any clues a sole window is still accepted, as no terminals are known that could
    // outnumber it.
    EXPECT_EQ(AgentSessionScanner::hostWindow({600}, windows, {}), (HostWindow{600, 12, "XTerm"}));
    // The terminal program is known where its window is not.
    EXPECT_EQ(AgentSessionScanner::terminalClass({1001, 1000, 1}, windows), "konsole");
    // Here 42 is a process that owns no window. The list does hold a window with id 42, so looking
    // up ids instead of owners would wrongly give "konsole".
    EXPECT_EQ(AgentSessionScanner::terminalClass({42, 1}, windows), std::nullopt);
}

// One kitty process with two windows starts its shells through a helper of its own: the agent's
// tab shares its window with a shell's tab, whose terminal names the same window.
TEST(AgentSessionScanner, TabsStartedThroughATerminalsHelperCountAsItsTerminals) {
    struct Case {
        const char* name;
        std::uint32_t shellWindow;
        std::optional<std::uint32_t> window;
    };
    const Case cases[] = {{"a shell's tab in the agent's window", 31, std::nullopt},
                          {"the shell in the other window", 32, 31}};
    for (const Case& c : cases) {
        // Helper 905 has no terminal, so the search below 900 passes through it and finds 906 and
        // 908. Agent 907 does not count as a further one, because shell 906 with its terminal lies
        // between.
        auto in = inputs({{900, 1, false, "kitty"},
                          {905, 900, false, "kitty"},
                          {906, 905, true, "bash"},
                          {907, 906, true, "gemini"},
                          {908, 905, true, "bash"}});
        // Two terminals against two windows pass the count, so the named windows alone decide.
        // Window 32 is in front, which means that taking the frontmost would fail the second case.
        in.windows = {{32, 900, "kitty", "bash"}, {31, 900, "kitty", "bash"}};
        in.environment = [&](std::int32_t pid) -> std::optional<AgentSessionScanner::Environment> {
            // Shell 908 names the window of the case; the agent and the rest name 31.
            const std::uint32_t named = pid == 908 ? c.shellWindow : 31;
            return AgentSessionScanner::Environment{{"WINDOWID", QString::number(named)}, {"DISPLAY", ":0"}};
        };
        in.desktop = {{"DISPLAY", ":0"}};
        const auto sessions = AgentSessionScanner::sessions(in);
        ASSERT_EQ(sessions.size(), 1u) << c.name;
        EXPECT_EQ(sessions[0].hostWindow ? std::optional(sessions[0].hostWindow->id) : std::nullopt, c.window) << c.name;
        // The class is expected in both cases, since it depends on the owner of the windows and
        // not on finding the right one.
        EXPECT_EQ(sessions[0].terminalClass, "kitty") << c.name;
    }
}

TEST(AgentSessionScanner, OnlyAgentsThatNameThisDisplayAreOfThisDesktop) {
    using E = AgentSessionScanner::Environment;
    const E desktop{{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "2"}};
    struct Case {
        const char* name;
        std::optional<E> agent;
        bool here;
    };
    // A screen suffix or a "unix" prefix does not change the display, so :0.0 and unix:0 both
    // match :0. The first case names no login session and still passes, whereas a different one
    // fails even on the right display. An empty DISPLAY counts like a missing one.
    const Case cases[] = {
        {"the same display", E{{"DISPLAY", ":0.0"}}, true},
        {"the same display and login session", E{{"DISPLAY", "unix:0"}, {"XDG_SESSION_ID", "2"}}, true},
        {"another display", E{{"DISPLAY", ":1"}}, false},
        {"another login session", E{{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "5"}}, false},
        {"no display: a console or ssh", E{{"XDG_SESSION_ID", "2"}}, false},
        {"an empty display", E{{"DISPLAY", ""}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionScanner::isOnThisDesktop(c.agent, desktop), c.here) << c.name;
}

TEST(AgentSessionScanner, ApplicationFoldersHostTheirHelpers) {
    // Of nested bundles the outermost counts, so a renderer inside the editor's frameworks is
    // attributed to the editor.
    EXPECT_EQ(platform::Workspace::bundlePath("/Applications/Editor.app/Contents/Frameworks/Renderer.app/Contents/MacOS/r"),
              "/Applications/Editor.app");
    // Outside .app bundles, a folder belonging to one application serves as its bundle.
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/share/code/code"), "/usr/share/code");
    // Folders such as /usr/bin, /usr/libexec and ~/.local/bin hold executables of many programs.
    // Treating one as a bundle would make unrelated programs there look like a single application.
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/bin/gnome-terminal"), std::nullopt);
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/libexec/gnome-terminal-server"), std::nullopt);
    EXPECT_EQ(platform::Workspace::bundlePath("/home/u/.local/bin/tool"), std::nullopt);
}

} // namespace
} // namespace zentrope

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

AgentSessionScanner::AssemblyInputs inputs(std::vector<Row> rows) {
    AgentSessionScanner::AssemblyInputs in{std::move(rows), [](std::int32_t) { return std::optional<QString>("/p/shop"); },
                                           [](std::int32_t pid) -> std::optional<Host> {
                                               if (pid == 100) return terminal;
                                               return std::nullopt;
                                           }};
    return in;
}

QStringList titles(const std::vector<AgentSession>& sessions) {
    QStringList result;
    for (const auto& s : sessions) result << s.title() + " [" + s.detail().value_or("-") + "]";
    return result;
}

TEST(AgentSessionScanner, AssemblesSessionsFromTheProcessTree) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        QHash<std::int32_t, TerminalPane> panes;
        QStringList expected;
    };
    const Row terminalApp{100, 1, false, "/usr/bin/gnome-terminal"};
    const Row shell{101, 100, true, "bash"};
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
        in.paneHost = ternHost;
        EXPECT_EQ(titles(AgentSessionScanner::sessions(in)), c.expected) << c.name;
    }
}

TEST(AgentSessionScanner, ProjectFoldersComeFromMetadataWhenTheProcessHasNone) {
    auto in = inputs({{70, 1, true, "codex"}, {71, 1, true, "claude"}, {72, 1, true, "gemini"}});
    in.directory = [](std::int32_t pid) -> std::optional<QString> { return pid == 70 ? std::optional<QString>("/tmp") : std::nullopt; };
    in.metadata = [](const Row& row, const QString&, const std::optional<QString>&) {
        if (row.pid == 70) return AgentSessionMetadata{"Thread", "/u/shop"};
        if (row.pid == 72) return AgentSessionMetadata{{}, "/u/site"};
        return AgentSessionMetadata{};
    };
    const auto sessions = AgentSessionScanner::sessions(in);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].projectURL.path(), "/u/shop");
    EXPECT_EQ(sessions[0].threadTitle, "Thread");
    EXPECT_EQ(sessions[1].projectURL.path(), "/u/site");
}

TEST(AgentSessionScanner, OrdersByProjectAgentAndTitleInPlainTextOrder) {
    std::vector<AgentSession> sessions{
        {"Codex", QUrl::fromLocalFile("/p/alpha")},
        {"Codex", QUrl::fromLocalFile("/p/Zeta")},
        {"Claude Code", QUrl::fromLocalFile("/p/alpha"), {}, QString("b")},
        {"Claude Code", QUrl::fromLocalFile("/p/alpha"), {}, QString("a")},
    };
    AgentSessionScanner::sort(sessions);
    EXPECT_EQ(titles(sessions), (QStringList{"Zeta · Codex [-]", "alpha · Claude Code · a [a]", "alpha · Claude Code · b [b]",
                                             "alpha · Codex [-]"}));
}

TEST(AgentSessionScanner, HostedSessionsReplaceTheProcessesTheirApplicationRuns) {
    AgentSession process{"Codex", QUrl::fromLocalFile("/p/shop"), {}, QString("T3 Code"), QUrl::fromLocalFile("/a/../t3.desktop")};
    AgentSession other{"Codex", QUrl::fromLocalFile("/p/site"), {}, QString("Terminal"), terminal.url};
    AgentSession thread{"Codex", QUrl::fromLocalFile("/p/shop"), {}, QString("T3 Code"), QUrl::fromLocalFile("/t3.desktop")};
    thread.threadTitle = "Fix";
    const auto merged = AgentSessionScanner::merge({process, other}, {thread});
    EXPECT_EQ(merged, (std::vector<AgentSession>{thread, other}));
    EXPECT_EQ(AgentSessionScanner::merge({process, other}, {}), (std::vector<AgentSession>{process, other}));
}

TEST(AgentSessionScanner, ScansThroughItsServices) {
    QTemporaryDir home;
    auto processes = std::make_shared<platform::FakeProcesses>();
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    processes->entries = {{100, 1, false, "editor", 1000}, {101, 100, true, "bash", 1000}, {102, 101, true, "claude", 1000},
                          {103, 1, true, "codex", 0}};
    processes->argumentLists = {{102, {"/usr/bin/claude"}}, {103, {"/usr/bin/codex"}}};
    processes->folders = {{102, "/p/shop"}};
    processes->executables = {{100, "/opt/Editor/editor"}, {101, "/opt/Editor/resources/helper"}};
    workspace->applications = {{100, "Editor", "editor", QUrl::fromLocalFile("/apps/editor.desktop"), "/opt/Editor/editor", true}};
    AgentSessionScanner::Services services{processes, workspace, home.path(), [](const QString&) { return true; },
                                           &platform::Workspace::bundlePath, {}};
    services.windows = [] { return std::vector<AgentSessionScanner::WindowRow>{{7, 100, "Editor", "shop"}}; };
    const auto sessions = AgentSessionScanner::scan(services);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].title(), "shop · Claude Code · Editor");
    EXPECT_EQ(sessions[0].hostURL, QUrl::fromLocalFile("/apps/editor.desktop"));
    EXPECT_EQ(sessions[0].hostWindow, (HostWindow{100, 7, "Editor"}));
    EXPECT_TRUE(sessions[0].inTerminal);
}

TEST(AgentSessionScanner, ScansWindowsOnlyWhereTheyAreKnownAndAgentsOnlyOfThisDesktop) {
    QTemporaryDir home;
    auto processes = std::make_shared<platform::FakeProcesses>();
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    // An xterm running a tmux client; the tmux server with Claude Code in pane %3; one
    // xfce4-terminal process with two windows, Gemini CLI in one of them; Codex and OpenCode from
    // a terminal of another display and another login session.
    processes->entries = {{400, 1, false, "xterm", 1000},   {401, 400, true, "tmux: client", 1000},
                          {300, 1, false, "tmux: server", 1000}, {301, 300, true, "bash", 1000},
                          {302, 301, true, "claude", 1000},  {700, 1, false, "xfce4-terminal", 1000},
                          {701, 700, true, "bash", 1000},    {702, 701, true, "gemini", 1000},
                          {703, 700, true, "bash", 1000},    {801, 1, true, "codex", 1000},
                          {802, 1, true, "opencode", 1000}};
    processes->argumentLists = {{302, {"claude"}}, {702, {"gemini"}}, {801, {"codex"}}, {802, {"opencode"}}};
    processes->folders = {{302, "/p/shop"}, {702, "/p/web"}, {801, "/p/far"}, {802, "/p/away"}};
    processes->environments = {{302, {{"TMUX", "/tmp/tmux-1000/default,300,0"}, {"TMUX_PANE", "%3"}, {"DISPLAY", ":7"}}},
                               {702, {{"DISPLAY", ":0.0"}, {"XDG_SESSION_ID", "2"}}},
                               {801, {{"DISPLAY", ":1"}}},
                               {802, {{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "5"}}}};
    processes->tool = [](const QString& program, const QStringList& arguments) -> std::optional<QByteArray> {
        if (program != "tmux" || arguments.mid(0, 2) != QStringList{"-S", "/tmp/tmux-1000/default"}) return std::nullopt;
        return QByteArray("pane %1 $0\npane %3 $1\nclient 401 $1\nclient 999 $0\n");
    };
    AgentSessionScanner::Services services{processes, workspace, home.path(), [](const QString&) { return true; },
                                           &platform::Workspace::bundlePath, {}};
    services.windows = [] {
        return std::vector<AgentSessionScanner::WindowRow>{
            {9, 400, "XTerm", "tmux"}, {21, 700, "Xfce4-terminal", "Terminal"}, {22, 700, "Xfce4-terminal", "Terminal"}};
    };
    services.desktop = {{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "2"}};
    const auto sessions = AgentSessionScanner::scan(services);
    ASSERT_EQ(sessions.size(), 2u) << titles(sessions).join(", ").toStdString();
    // Sorted by project: shop before web.
    EXPECT_EQ(sessions[0].agent, "Claude Code");
    EXPECT_EQ(sessions[0].tmuxPane, (TmuxPane{"/tmp/tmux-1000/default", "%3"}));
    EXPECT_EQ(sessions[0].hostWindow, (HostWindow{400, 9, "XTerm"}));
    EXPECT_EQ(sessions[1].agent, "Gemini CLI");
    EXPECT_EQ(sessions[1].hostWindow, std::nullopt);
}

TEST(AgentSessionScanner, HostWindowIsTheNearestAncestorsWindow) {
    using W = AgentSessionScanner::WindowRow;
    // Front to back: a plain xterm opened first is behind the agent's own xterm only by chance.
    const std::vector<W> windows{{11, 500, "XTerm", "bash"},
                                 {12, 600, "XTerm", "claude"},
                                 {21, 700, "Gnome-terminal", "~/web"},
                                 {22, 700, "Gnome-terminal", "Fix login · shop"},
                                 {23, 700, "Gnome-terminal", "shop"}};
    struct Case {
        const char* name;
        std::vector<std::int32_t> ancestors;
        std::optional<QString> thread;
        std::optional<std::uint32_t> named;
        QHash<std::int32_t, int> terminals;
        std::optional<std::uint32_t> window;
    };
    const QHash<std::int32_t, int> oneEach{{500, 1}, {600, 1}, {700, 3}};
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
        {"a tab behind another in the named window: none", {801, 700, 1}, {}, 23, {{700, 4}}, {}},
        {"a tab behind another in the only window: none", {601, 600, 1}, {}, {}, {{600, 2}}, {}},
        {"the thread's title is the current tab's", {801, 700, 1}, "Fix login", {}, {{700, 4}}, 22},
    };
    for (const Case& c : cases) {
        const auto found = AgentSessionScanner::hostWindow(c.ancestors, windows, c.thread, c.named, c.terminals);
        EXPECT_EQ(found ? std::optional<std::uint32_t>(found->id) : std::nullopt, c.window) << c.name;
    }
    EXPECT_EQ(AgentSessionScanner::hostWindow({600}, windows, {}), (HostWindow{600, 12, "XTerm"}));
}

TEST(AgentSessionScanner, ApplicationFoldersHostTheirHelpers) {
    EXPECT_EQ(platform::Workspace::bundlePath("/Applications/Editor.app/Contents/Frameworks/Renderer.app/Contents/MacOS/r"),
              "/Applications/Editor.app");
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/share/code/code"), "/usr/share/code");
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/bin/gnome-terminal"), std::nullopt);
    EXPECT_EQ(platform::Workspace::bundlePath("/usr/libexec/gnome-terminal-server"), std::nullopt);
    EXPECT_EQ(platform::Workspace::bundlePath("/home/u/.local/bin/tool"), std::nullopt);
}

} // namespace
} // namespace zentrope

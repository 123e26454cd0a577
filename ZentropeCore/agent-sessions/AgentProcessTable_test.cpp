/*
 * Checks how AgentSessionScanner turns raw process data into rows and agent names, with
 * hand-written input in place of a running system. Two sources are covered: binary argument
 * replies, built by reply(), and text listings as ps prints them. The later tests take finished
 * rows and ask which belong to headless servers, then run the live path against a FakeProcesses
 * table. Together they pin down what is recognised and how much of a command line is kept.
 */
#include "AgentSessionScanner.h"

#include "FakeProcesses.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zentrope {
namespace {

using Row = AgentSessionScanner::ProcessRow;

// A Darwin-style argument reply: argc, executable path, padding, strings, environment.
QByteArray reply(std::int32_t argc, const QByteArray& executable, const QList<QByteArray>& strings) {
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &argc, 4);
    bytes += executable + QByteArray(3, '\0');
    for (const QByteArray& s : strings) bytes += s + '\0';
    // The environment follows directly after the last string, so a reader that goes past argc
    // strings could pick up HOME=/secret and fail the exact comparisons below.
    return bytes + "HOME=/secret";
}

TEST(AgentProcessTable, RecognisesAgentsBehindLaunchersByTheFirstNonOption) {
    struct Case {
        QStringList arguments;
        std::optional<QString> agent;
    };
    // The third case puts claude after script.js: the first argument that is no option decides, so
    // a later one does not count. The flag --override_ide_name with no value after it names no
    // agent, and Claude with a capital does not match.
    const Case cases[] = {
        {{"/usr/local/bin/claude", "--resume"}, "Claude Code"},
        {{"/usr/local/bin/node", "--no-warnings", "/usr/lib/node_modules/x/bin/claude"}, "Claude Code"},
        {{"node", "script.js", "claude"}, {}},
        {{"python3", "-u", "/opt/tools/gemini.py"}, "Gemini CLI"},
        {{"codex", "exec-server", "--port", "4000"}, {}},
        {{"codex"}, "Codex"},
        {{"agy"}, "Antigravity"},
        {{"/opt/X/bin/language_server", "--override_ide_name", "antigravity"}, "Antigravity"},
        {{"/opt/X/bin/language_server", "--override_user_agent_name=antigravity"}, "Antigravity"},
        {{"/opt/X/bin/language_server", "--override_ide_name"}, {}},
        {{"Claude"}, {}},
        {{"codex.js"}, "Codex"},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionScanner::agentName(c.arguments), c.agent) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(AgentSessionScanner::programName("/opt/homebrew/bin/python3.12"), "python3");
}

TEST(AgentProcessTable, CutsArgumentRepliesToWhatRecognitionNeeds) {
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(3, "/usr/local/bin/node",
                                                  {"/usr/local/bin/node", "--no-warnings", "/usr/lib/x/bin/claude"})),
              (QStringList{"/usr/local/bin/node", "/usr/lib/x/bin/claude"}));
    // The count is 1 while two strings follow, so claude lies outside the arguments and must not
    // be returned.
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(1, "/usr/bin/node", {"node", "claude"})), QStringList{"node"});
    // Behind a launcher too, the options of an agent whose thread they name are kept.
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(5, "/usr/bin/node", {"node", "--no-warnings", "/opt/bin/claude", "--resume", "s1"})),
              (QStringList{"node", "/opt/bin/claude", "--resume", "s1"}));
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(4, "/usr/bin/node", {"node", "/opt/gemini.js", "--model", "m"})),
              (QStringList{"node", "/opt/gemini.js"}));
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(2, "/usr/bin/rex", {"rex", ""})), (QStringList{"rex", ""}));
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(2, "/usr/bin/vim", {"vim", "notes"})), QStringList{"vim"});
    QList<QByteArray> many{"/usr/bin/claude"};
    for (int i = 0; i < 199; ++i) many << "--flag";
    // Of 200 strings 65 come back: a long command line is cut short, not refused.
    EXPECT_EQ(AgentSessionScanner::procArgs(reply(200, "/usr/bin/claude", many)).size(), 65);
    // Damaged replies.
    EXPECT_TRUE(AgentSessionScanner::procArgs(QByteArray(4, '\1')).isEmpty());
    EXPECT_TRUE(AgentSessionScanner::procArgs(reply(0, "/x", {"x"})).isEmpty());
    // Setting the first byte makes a count of one on a little-endian host. The path then runs to
    // the end without a closing zero byte.
    QByteArray unterminated(4, '\0');
    unterminated[0] = 1;
    EXPECT_TRUE(AgentSessionScanner::procArgs(unterminated + "/usr/bin/claude").isEmpty());
}

TEST(AgentProcessTable, ReadsPsListings) {
    const auto rows = AgentSessionScanner::processes(
        "PID PPID TT COMMAND\n  501   1 ?? /usr/bin/claude --resume \n501 1 s003 vim\n7 8 ttys\n-3 +4 pts/1 x y\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{501, 1, false, "/usr/bin/claude --resume"}));
    EXPECT_EQ(rows[1], (Row{501, 1, true, "vim"}));
    EXPECT_EQ(rows[2], (Row{-3, 4, true, "x y"}));
}

TEST(AgentProcessTable, HeadlessServers) {
    const auto background = [](const QString& bundle) { return bundle == "/Applications/Agent Hub.app"; };
    struct Case {
        Row row;
        std::optional<QString> executable;
        bool headless;
    };
    // The first row has an empty command and an unrelated path, so its process name settles it.
    // Rex Server.app counts although the callback rejects that bundle; Other Hub.app, laid out
    // like Agent Hub.app, does not.
    const Case cases[] = {
        {{9, 1, false, "", QStringList{}, QString("sshd-session")}, "/weird/path", true},
        {{9, 1, false, "/usr/sbin/sshd -D"}, {}, true},
        {{9, 1, false, "/usr/local/bin/rex server"}, {}, true},
        {{9, 1, false, "/usr/local/bin/rex status"}, {}, false},
        {{9, 1, false, "hub"}, "/Applications/Agent Hub.app/Contents/MacOS/hub", true},
        {{9, 1, false, "hub"}, "/Applications/Other Hub.app/Contents/MacOS/hub", false},
        {{9, 1, false, "srv"}, "/opt/Rex Server.app/Contents/MacOS/srv", true},
        {{9, 1, false, "bash"}, "/usr/bin/bash", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentSessionScanner::isHeadlessServer(c.row, c.executable, background), c.headless) << c.row.command.toStdString();
}

TEST(AgentProcessTable, LiveRowsReadOnlyTheUsersOwnArguments) {
    platform::FakeProcesses processes;
    // Process 11 differs in its last field, 0 where the others have 1000. An argument list for it
    // is present below, yet its row must come out without arguments.
    processes.entries = {{10, 1, true, "claude", 1000}, {11, 1, false, "claude", 0}, {12, 10, false, "node", 1000}};
    processes.argumentLists = {{10, {"/usr/bin/claude", "--resume", "x"}},
                               {11, {"/usr/bin/claude"}},
                               {12, {"node", "--inspect", "/opt/codex.js", "exec"}}};
    const auto rows = AgentSessionScanner::liveProcesses(processes);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].command, "/usr/bin/claude --resume x");
    EXPECT_EQ(rows[1].arguments, QStringList{});
    EXPECT_EQ(rows[1].command, "");
    EXPECT_EQ(rows[1].processName, "claude");
    EXPECT_EQ(rows[2].arguments, (QStringList{"node", "/opt/codex.js", "exec"}));
}

} // namespace
} // namespace zentrope

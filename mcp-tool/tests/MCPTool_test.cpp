/*
 * Runs the built zentrope-mcp program as a child process, writes JSON-RPC lines to its standard
 * input and checks the reply lines and the exit status. The fixture's temporary home ties the
 * pieces together: run() points the program at it, setAgentAccess() writes the settings there, and
 * the fake application notes its starts there for startLines() to count. A bundle and its settings
 * must be on disk before run() is called. A test that had the fake application started ends it
 * with SIGTERM, because it outlives the tool that started it.
 */
#include "AgentBridgeSocket.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nlohmann::json;

// Has no "arguments", so the fake application's answer is exactly "served list_windows" with
// nothing appended.
const json callListWindows = json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", "list_windows"}}}};
// Every session begins so; before it only ping is served.
const QByteArray initialize = R"({"jsonrpc":"2.0","id":0,"method":"initialize"})" "\n";

// Give each call of one conversation its own id: replyTo() returns the first reply that matches.
json call(int id, const char* tool, const json& arguments) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}};
}

// The reply with that id among the output lines; null when there is none.
json replyTo(const QStringList& lines, int id) {
    // Replies are looked up by id because a quick one may overtake a slow one. Each line up to the
    // match has to be valid JSON with an "id"; parse() throws on anything else.
    for (const QString& line : lines)
        if (const json reply = json::parse(line.toStdString()); reply["id"] == id) return reply;
    // Indexing the returned temporary when it is null yields further nulls, so a missing reply
    // shows up as a failed comparison.
    return nullptr;
}

// Waits up to 10 s for a connection on the listening socket; -1 when none comes.
int acceptWithin10Seconds(int server) {
    // poll() bounds the wait, since accept() alone would block for good if nobody connected. It
    // returns 0 on a timeout and -1 on an error, and both become -1 here.
    pollfd watched{server, POLLIN, 0};
    if (poll(&watched, 1, 10000) != 1) return -1;
    return accept(server, nullptr, nullptr);
}

// zentrope-mcp with a home of its own; `program` is where the copy to run lies.
class MCPTool : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so nothing is written under a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // Writes the lines, waits for `replies` lines (the end of input cuts calls still running),
    // closes the input and returns the output lines and the exit status.
    // `bundleIdentifier` goes into ZENTROPE_BUNDLE_ID when given; `folder` is the folder it
    // starts in, as an agent starts it in its own.
    std::pair<QStringList, int> run(const QString& program, const QByteArray& input, int replies = 0,
                                    const QString& bundleIdentifier = {}, const QString& folder = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        // A value inherited from the shell running the tests would choose another socket, so it
        // goes first and comes back only when the test asks for one.
        env.remove("ZENTROPE_BUNDLE_ID");
        if (!bundleIdentifier.isEmpty()) env.insert("ZENTROPE_BUNDLE_ID", bundleIdentifier);
        // The stand-in application needs no display, but a start without one is refused.
        if (!env.contains("DISPLAY")) env.insert("DISPLAY", ":0");
        QProcess process;
        process.setProcessEnvironment(env);
        // The folder has to be set before start(); it does not move a process that is already
        // running.
        if (!folder.isEmpty()) process.setWorkingDirectory(folder);
        process.start(program, {});
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        // The loop counts newlines, not reads, as one read may bring half a reply or several. It
        // also ends after 60 s of silence or when the program exits, and the caller's check of the
        // line count then fails. With `replies` 0 it does not wait at all.
        QByteArray output;
        while (output.count('\n') < replies && process.waitForReadyRead(60000)) output += process.readAllStandardOutput();
        // End of input is what makes the program finish. Replies it writes only after this point
        // are still collected by the last read below.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
        // Splitting "a\nb\n" gives "a", "b" and an empty last part. Taking that part off leaves
        // the two replies and shows that the output ended with a newline.
        QStringList lines = QString::fromUtf8(output + process.readAllStandardOutput()).split('\n');
        EXPECT_EQ(lines.takeLast(), QString()) << "every reply ends with a newline";
        return {lines, process.exitCode()};
    }

    // A copy of the installation layout: bin/zentrope-mcp, bin/zentrope (a script starting the
    // fake application) and share/zentrope/Info.json.
    QString makeBundle(const QString& identifier) {
        const QString bin = home.filePath("install/bin");
        EXPECT_TRUE(QDir().mkpath(bin));
        EXPECT_TRUE(QDir().mkpath(home.filePath("install/share/zentrope")));
        // QFile::copy does not overwrite, so makeBundle() can succeed only once in each test's
        // home.
        EXPECT_TRUE(QFile::copy(ZENTROPE_MCP_PROGRAM, bin + "/zentrope-mcp"));
        QFile script(bin + "/zentrope");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // `exec` keeps the shell's process id, so the id the fake application notes is that of the
        // process started here and a signal sent to it arrives. Its arguments are the file for the
        // starts and the identifier whose socket it listens on.
        script.write(QStringLiteral("#!/bin/sh\nexec '%1' '%2' '%3'\n").arg(FAKE_APPLICATION, starts(), identifier).toUtf8());
        // Closing flushes the text, so the script is complete on disk before anything runs it.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        QFile info(home.filePath("install/share/zentrope/Info.json"));
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        // Leaving the function closes the file and flushes it, before the caller can start the
        // program.
        info.write(json{{"CFBundleIdentifier", identifier.toStdString()}, {"CFBundleShortVersionString", "9.8"}}.dump().c_str());
        return bin + "/zentrope-mcp";
    }
    // The application's settings file with agent access on or off.
    void setAgentAccess(const QString& identifier, bool enabled) {
        // The folder lies under the XDG_CONFIG_HOME that run() sets. mkpath() also succeeds for an
        // existing folder and opening truncates the file, so a later call replaces the setting.
        EXPECT_TRUE(QDir().mkpath(home.filePath("config/" + identifier)));
        QFile settings(home.filePath("config/" + identifier + "/defaults.json"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(json{{"zentrope.agents.enabled", enabled}}.dump().c_str());
    }
    QString starts() const { return home.filePath("starts.txt"); }
    // One line per start, such as "4321 agent". No file means that nothing was started, which
    // gives an empty list.
    QStringList startLines() const {
        QFile file(starts());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
};

TEST_F(MCPTool, OutsideABundleNobodyListeningFailsAtOnce) {
    // Blank lines, leading spaces and a carriage return before the newline must all be tolerated.
    // Three messages give two replies, because a notification has no id and is not answered.
    const QByteArray input = "  \t \n\n" R"(   {"jsonrpc":"2.0","id":2,"method":"initialize"})" "\n" +
                             QByteArray::fromStdString(callListWindows.dump()) + "\r\n" +
                             R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n";
    // This is the identifier used when neither a bundle nor the environment names one. With access
    // on, the call gets past the settings and fails only because nobody listens.
    setAgentAccess("com.zentrope.app", true);
    // A copy with no bundle information and no application beside it.
    ASSERT_TRUE(QDir().mkpath(home.filePath("alone")));
    ASSERT_TRUE(QFile::copy(ZENTROPE_MCP_PROGRAM, home.filePath("alone/zentrope-mcp")));
    const auto started = std::chrono::steady_clock::now();
    const auto [lines, status] = run(home.filePath("alone/zentrope-mcp"), input, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no retries without a bundle";
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 2);
    const json listed = replyTo(lines, 1);
    EXPECT_EQ(listed["result"]["isError"], true);
    EXPECT_EQ(listed["result"]["content"][0]["text"],
              "Zentrope is not running, or AI agents are switched off in Zentrope Preferences > Advanced.");
    // The version comes from the bundle's Info.json; without that file it is "0".
    EXPECT_EQ(replyTo(lines, 2)["result"]["serverInfo"]["version"], "0");
}

TEST_F(MCPTool, EndOfInputMidConversationExitsCleanly) {
    // The second message has no newline, so only the end of input completes it. That is why run()
    // waits for one reply while two lines are expected, the parse error (-32700 in JSON-RPC) being
    // last.
    const auto [lines, status] = run(ZENTROPE_MCP_PROGRAM, R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n" R"({"jsonrpc":)", 1);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(json::parse(lines[1].toStdString())["error"]["code"], -32700);
}

TEST_F(MCPTool, StartsItsSiblingOnceInsideABundle) {
    const QString program = makeBundle("com.zentrope.mcp-test");
    setAgentAccess("com.zentrope.mcp-test", true);
    const QByteArray listing = QByteArray::fromStdString(callListWindows.dump()) + "\n";
    // Both calls arrive while the fake application is still in its 700 ms pause before listening,
    // so the second could trigger another start. Three replies are awaited: one to initialize and
    // two to the calls.
    const auto [lines, status] = run(program, initialize + listing + listing, 3);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3);
    // Both calls carry id 1, so replyTo() would find only the first; the loop checks them both and
    // skips the reply to initialize.
    for (const QString& line : lines) {
        const json reply = json::parse(line.toStdString());
        if (reply["id"] == 0) continue;
        EXPECT_EQ(reply["result"]["isError"], false);
        EXPECT_EQ(reply["result"]["content"][0]["text"], "served list_windows");
    }
    const QStringList started = startLines();
    ASSERT_EQ(started.size(), 1);
    // The fake application writes "agent" only when it finds ZENTROPE_STARTED_BY_AGENT in its
    // environment, so the tool must have passed it on.
    EXPECT_TRUE(started[0].endsWith(" agent"));
    EXPECT_TRUE(QFile::exists(home.filePath(".local/share/com.zentrope.mcp-test/agent.sock")));
    zentrope::testing::signalProcess(started[0].section(' ', 0, 0).toLongLong(), SIGTERM);
}

// An agent starts zentrope-mcp in its own folder and names an image there by a relative path:
// the application receives the path from that folder, never one it would take from its own.
TEST_F(MCPTool, RelativeImagePathsAreTheAgentsFolders) {
    const QString program = makeBundle("com.zentrope.mcp-test");
    setAgentAccess("com.zentrope.mcp-test", true);
    ASSERT_TRUE(QDir().mkpath(home.filePath("agent/project")));
    // Symbolic links are resolved because the program may see its working folder in that form, and
    // the expected texts are compared character by character.
    const QString folder = QDir(home.filePath("agent/project")).canonicalPath();
    const QByteArray input = initialize +
                             QByteArray::fromStdString(call(1, "read_text", {{"path", "notes.png"}}).dump()) + "\n" +
                             QByteArray::fromStdString(call(2, "compare", {{"before", "../a.png"}, {"after", "/tmp/b.png"}}).dump()) + "\n" +
                             QByteArray::fromStdString(call(3, "redact", {{"path", "~/c.png"}}).dump()) + "\n";
    const auto [lines, status] = run(program, input, 4, {}, folder);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 4);
    // The relative name is joined to the folder the tool was started in, giving
    // "<folder>/notes.png".
    EXPECT_EQ(replyTo(lines, 1)["result"]["content"][0]["text"], "served read_text path=" + folder.toStdString() + "/notes.png");
    EXPECT_EQ(replyTo(lines, 2)["result"]["content"][0]["text"],
              "served compare after=/tmp/b.png before=" + folder.toStdString() + "/../a.png");
    // A leading "~" does not count as relative: the path is passed on unchanged, as the absolute
    // /tmp/b.png was above.
    EXPECT_EQ(replyTo(lines, 3)["result"]["content"][0]["text"], "served redact path=~/c.png");
    const QStringList started = startLines();
    ASSERT_EQ(started.size(), 1);
    zentrope::testing::signalProcess(started[0].section(' ', 0, 0).toLongLong(), SIGTERM);
}

TEST_F(MCPTool, BundleIdentifierFromTheEnvironmentChoosesTheSocket) {
    const QString program = makeBundle("com.zentrope.mcp-test");
    // Access is on for the other identifier only. Had the tool read the settings of its own
    // bundle, it would have answered that agents are switched off and started nothing.
    setAgentAccess("com.zentrope.other", true);
    const auto [lines, status] = run(program, initialize + QByteArray::fromStdString(callListWindows.dump()) + "\n", 2,
                                     "com.zentrope.other");
    EXPECT_EQ(status, 0);
    // The sibling was started for its own identifier; the tool kept asking at the other socket.
    EXPECT_EQ(replyTo(lines, 1)["result"]["isError"], true);
    const QStringList started = startLines();
    ASSERT_EQ(started.size(), 1);
    zentrope::testing::signalProcess(started[0].section(' ', 0, 0).toLongLong(), SIGTERM);
}

TEST_F(MCPTool, AgentAccessSwitchedOffAnswersAtOnceWithoutStartingTheApplication) {
    const QString program = makeBundle("com.zentrope.mcp-test");
    // The first pass has no settings file and the second one says false; both must count as
    // switched off.
    for (const bool written : {false, true}) {
        if (written) setAgentAccess("com.zentrope.mcp-test", false);
        const auto started = std::chrono::steady_clock::now();
        const auto [lines, status] = run(program, initialize + QByteArray::fromStdString(callListWindows.dump()) + "\n", 2);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        ASSERT_EQ(lines.size(), 2);
        const json result = replyTo(lines, 1)["result"];
        EXPECT_EQ(result["isError"], true);
        EXPECT_EQ(result["content"][0]["text"], "AI agents are switched off in Zentrope Preferences > Advanced.");
    }
    // Covers both passes, as they share one home and one file of starts.
    EXPECT_TRUE(startLines().isEmpty());
}

TEST_F(MCPTool, EndOfInputDuringACallEndsAtOnce) {
    // A listener that takes the call and never answers, as an area nobody selects.
    const QString socket = home.filePath(".local/share/com.zentrope.app/agent.sock");
    // bind() creates the socket file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socket).path()));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = zentrope::AgentBridgeSocket::address(socket.toStdString());
    // Listening begins before the program starts, so its first attempt to connect succeeds.
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    // run() does not fit here: the test has to accept the connection between the replies and the
    // end of input.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("ZENTROPE_BUNDLE_ID");
    process.setProcessEnvironment(env);
    process.start(ZENTROPE_MCP_PROGRAM, {});
    ASSERT_TRUE(process.waitForStarted());
    process.write(initialize + R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"capture_area"}})" "\n"
                  R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    // Two lines are awaited for three messages, as the call to capture_area stays unanswered.
    QByteArray output;
    while (output.count('\n') < 2 && process.waitForReadyRead(10000)) output += process.readAllStandardOutput();
    const QList<QByteArray> replies = output.split('\n');
    ASSERT_GE(replies.size(), 2);
    EXPECT_EQ(json::parse(replies[0].toStdString())["id"], 0);
    EXPECT_EQ(json::parse(replies[1].toStdString())["id"], 2) << "the ping is not held back by the call";
    // The connection may have been made long before; it waits in the listen queue until it is
    // accepted here.
    const int connection = acceptWithin10Seconds(server);
    ASSERT_GE(connection, 0);
    // If the tool left the connection open, recv() would give up after 10 s with -1 instead of
    // hanging the test.
    const timeval limit{10, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The clock starts just before the input closes, so only the time to exit is measured.
    const auto started = std::chrono::steady_clock::now();
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(process.exitCode(), 0);
    // The application's side sees the connection go, which ends the selection there.
    char buffer[4096];
    ssize_t count;
    while ((count = recv(connection, buffer, sizeof buffer, 0)) > 0) {}
    // The loop has read away the request the tool sent. A final 0 means the other end closed in an
    // orderly way, while a timeout or an error would give -1.
    EXPECT_EQ(count, 0);
    close(connection);
    close(server);
}

} // namespace

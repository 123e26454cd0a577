// The agent socket of the running application attacked the way a careless or hostile process
// of the same user would: many idle connections at once. (Accepting at the descriptor limit is
// tested on the listener alone: the sanitizers of the test build end any whole program that
// runs out of descriptors.)

#include "ZentropeProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

using namespace zentrope::testing;

const std::string busy = R"({"error":"Zentrope is already serving too many agent connections. Try again in a moment."})";
const std::string unreadable = R"({"error":"Zentrope could not read the request."})";

// A connection, or -1; without waiting for room in a full backlog when `waits` is false.
int connectTo(const std::string& path, bool waits = true) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (waits ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    timeval limit{20, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// The first line the application writes, without its newline; empty when none comes in time.
std::string answer(int descriptor, int milliseconds) {
    std::string line;
    pollfd watched{descriptor, POLLIN, 0};
    char byte;
    while (poll(&watched, 1, milliseconds) > 0 && recv(descriptor, &byte, 1, 0) == 1 && byte != '\n') line.push_back(byte);
    return line;
}

std::string call(const std::string& path, const std::string& request) {
    const int descriptor = connectTo(path);
    if (descriptor < 0) return "(no connection)";
    const std::string line = request + "\n";
    (void)!send(descriptor, line.data(), line.size(), MSG_NOSIGNAL);
    const std::string reply = answer(descriptor, 20000);
    close(descriptor);
    return reply;
}

class AgentBridgeConnections : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/" ZENTROPE_BUNDLE_ID)));
        QFile settings(home.filePath("config/" ZENTROPE_BUNDLE_ID "/defaults.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"zentrope.agents.enabled": true})");
        settings.close();
        socket = home.filePath(".local/share/" ZENTROPE_BUNDLE_ID "/agent.sock").toStdString();
    }
    void start(QProcessEnvironment environment = {}) {
        process = startZentrope(home, environment);
        ASSERT_TRUE(process);
        ASSERT_TRUE(waitUntil([this] { return QFile::exists(QString::fromStdString(socket)); }, std::chrono::seconds(30)));
    }
    void TearDown() override {
        if (!process) return;
        process->terminate();
        if (!process->waitForFinished(10000)) process->kill();
    }

    QTemporaryDir home;
    std::string socket;
    std::unique_ptr<QProcess> process;
};

TEST_F(AgentBridgeConnections, IdleConnectionsAreBoundedAndReaped) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<int> idle;
    for (int index = 0; index < 300; ++index)
        if (const int descriptor = connectTo(socket); descriptor >= 0) idle.push_back(descriptor);
    ASSERT_GE(idle.size(), 100u);
    int refused = 0;
    int reaped = 0;
    for (int descriptor : idle) {
        const std::string line = answer(descriptor, 15000);
        refused += line == busy;
        reaped += line == unreadable;
        close(descriptor);
    }
    EXPECT_EQ(refused + reaped, int(idle.size())) << "every connection is answered and closed";
    EXPECT_LE(reaped, 32);
    EXPECT_GT(refused, 0);
    // Still serving.
    EXPECT_EQ(call(socket, R"({"tool":"no_such_tool","arguments":{}})"), R"({"error":"Zentrope has no tool called no_such_tool."})");
}

} // namespace

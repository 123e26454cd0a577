// The transport on real Unix sockets in a temporary folder.

#include "AgentBridgeClient.h"
#include "AgentBridgeListener.h"
#include "AgentBridgeSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace zentrope {
namespace {

namespace fs = std::filesystem;

mode_t permissions(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sends raw bytes, closes the write side and returns everything the listener wrote back.
std::string exchangeRaw(const std::string& path, const std::string& bytes) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = AgentBridgeSocket::address(path);
    EXPECT_EQ(connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    EXPECT_TRUE(AgentBridgeSocket::writeLine(bytes, descriptor) || bytes.empty());
    shutdown(descriptor, SHUT_WR);
    std::string received;
    char buffer[4096];
    ssize_t count;
    while ((count = recv(descriptor, buffer, sizeof buffer, 0)) > 0) received.append(buffer, std::size_t(count));
    close(descriptor);
    return received;
}

class AgentBridgeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zab.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
        path = root + "/made/deeper/agent.sock";
    }
    void TearDown() override { fs::remove_all(root); }

    AgentBridgeListener::Handler echo() {
        return [this](const AgentBridgeRequest& request, AgentBridgeListener::Reply reply) {
            ++handled;
            reply(AgentBridgeResponse{request.tool + ":" + (request.arguments.contains("path") ? request.arguments.at("path") : ""), std::nullopt, std::nullopt});
        };
    }

    std::string root;
    std::string path;
    std::atomic<int> handled = 0;
};

TEST_F(AgentBridgeTransport, ListensPrivatelyAndAnswers) {
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    ASSERT_TRUE(listener.start());
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(permissions(root + "/made"), 0700u);
    EXPECT_EQ(permissions(root + "/made/deeper"), 0700u);
    EXPECT_EQ(permissions(path), 0600u);
    const auto response = AgentBridgeClient::send({"read_text", {{"path", "/a/b.png"}}}, path, 5);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->text, "read_text:/a/b.png");
    listener.stop();
    listener.stop();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 1).error(), AgentBridgeSocketError::notListening());
}

TEST_F(AgentBridgeTransport, ReplacesAStaleSocketAndLeavesAnotherListenersSocket) {
    {
        // A socket file nobody listens on any more.
        AgentBridgeListener stale(path, echo());
        ASSERT_TRUE(stale.start());
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = AgentBridgeSocket::address(path);
        fs::remove(path);
        ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
        close(descriptor);
        EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 1).error(), AgentBridgeSocketError::notListening());
    }
    AgentBridgeListener first(path, echo());
    ASSERT_TRUE(first.start());
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, path, 5));
    AgentBridgeListener second(path, echo());
    ASSERT_TRUE(second.start());
    first.stop();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, path, 5));
}

TEST_F(AgentBridgeTransport, UnreadableRequestsGetTheReadError) {
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    const std::string expected = R"({"error":"Zentrope could not read the request."})" "\n";
    EXPECT_EQ(exchangeRaw(path, "garbage"), expected);
    EXPECT_EQ(exchangeRaw(path, R"({"tool":"x"})"), expected);
    // A client that sends nothing and closes its side.
    EXPECT_EQ(exchangeRaw(path, ""), expected);
    // Bytes after the newline are ignored.
    EXPECT_EQ(exchangeRaw(path, std::string(R"({"tool":"t","arguments":{}})") + "\ntrailing"), R"({"text":"t:"})" "\n");
    EXPECT_EQ(handled, 1);
}

TEST_F(AgentBridgeTransport, PathLengthLimit) {
    const std::string folder = root + "/";
    const std::string at103 = folder + std::string(103 - folder.size(), 'a');
    const std::string at104 = folder + std::string(104 - folder.size(), 'b');
    AgentBridgeListener fits(at103, echo());
    ASSERT_TRUE(fits.start());
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, at103, 5));
    AgentBridgeListener tooLong(at104, echo());
    EXPECT_EQ(tooLong.start().error(), AgentBridgeSocketError::pathTooLong());
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, at104, 5).error(), AgentBridgeSocketError::pathTooLong());
    EXPECT_EQ(AgentBridgeSocketError::pathTooLong().errorDescription(),
              "Zentrope's agent socket path is too long for this computer.");
}

TEST_F(AgentBridgeTransport, DoubleReplyWritesOneLine) {
    AgentBridgeListener listener(path, [](const AgentBridgeRequest&, AgentBridgeListener::Reply reply) {
        reply(AgentBridgeResponse{"first", std::nullopt, std::nullopt});
        reply(AgentBridgeResponse{"second", std::nullopt, std::nullopt});
    });
    ASSERT_TRUE(listener.start());
    EXPECT_EQ(exchangeRaw(path, R"({"tool":"t","arguments":{}})"), R"({"text":"first"})" "\n");
}

TEST_F(AgentBridgeTransport, InvalidAnswersAndTimeouts) {
    // A listener that closes without replying answers nothing: the client reads an empty line.
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = AgentBridgeSocket::address(path = root + "/raw.sock");
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    std::thread peer([server] {
        for (const char* answer : std::initializer_list<const char*>{"", "not json\n", nullptr}) {
            const int connection = accept(server, nullptr, nullptr);
            (void)AgentBridgeSocket::readLine(connection);
            if (answer) (void)!write(connection, answer, strlen(answer));
            else std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            close(connection);
        }
    });
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 5).error(), AgentBridgeSocketError::invalidResponse());
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 5).error(), AgentBridgeSocketError::invalidResponse());
    // 0.5 seconds act as 1: the answer never comes within it.
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 0.5).error(), AgentBridgeSocketError::ioFromErrno(EAGAIN));
    peer.join();
    close(server);
}

TEST(AgentBridgeSocketLimits, SixtyFourMebibytesAreRefusedBothWays) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string huge(AgentBridgeSocket::messageLimit, 'x');
    EXPECT_EQ(AgentBridgeSocket::writeLine(huge, pair[0]).error(), AgentBridgeSocketError::messageTooLarge());
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < huge.size();) {
            const ssize_t count = send(pair[0], huge.data() + sent, huge.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) break;
            sent += std::size_t(count);
        }
        close(pair[0]);
    });
    EXPECT_EQ(AgentBridgeSocket::readLine(pair[1]).error(), AgentBridgeSocketError::messageTooLarge());
    close(pair[1]);
    writer.join();
}

TEST_F(AgentBridgeTransport, AnotherUsersClientGetsNothing) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    // Opened up on purpose so that only the credential check stands in the way.
    for (const std::string& folder : {root, root + "/made", root + "/made/deeper"}) chmod(folder.c_str(), 0755);
    chmod(path.c_str(), 0666);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody: connect, send a request and count the bytes that come back.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(100);
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = AgentBridgeSocket::address(path);
        if (connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) _exit(101);
        AgentBridgeSocket::configure(descriptor, 5);
        (void)AgentBridgeSocket::writeLine(R"({"tool":"t","arguments":{}})", descriptor);
        char buffer[100];
        const ssize_t count = recv(descriptor, buffer, sizeof buffer, 0);
        // A close with the request unread resets the connection: still not a byte.
        _exit(count > 0 ? int(count) : (count == 0 || errno == ECONNRESET) ? 0 : 102);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100+: the child could not act as another user or connect";
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace zentrope

// The transport on real Unix sockets in a temporary folder.

#include "AgentBridgeClient.h"
#include "AgentBridgeListener.h"
#include "AgentBridgeSocket.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace zentrope {
namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and drops the file type, so that results compare directly with values
// such as 0700. A failed stat is recorded as a test failure and yields 0.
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
    // Empty bytes still send a lone newline, and in that case a failed write is tolerated.
    EXPECT_TRUE(AgentBridgeSocket::writeLine(bytes, descriptor) || bytes.empty());
    // Gives the listener an end of stream after the bytes while this side can still receive the
    // reply.
    shutdown(descriptor, SHUT_WR);
    std::string received;
    char buffer[4096];
    // The loop below runs until the listener closes the connection, so it would gather a second
    // reply line as well.
    ssize_t count;
    while ((count = recv(descriptor, buffer, sizeof buffer, 0)) > 0) received.append(buffer, std::size_t(count));
    close(descriptor);
    return received;
}

// Gives each test a folder of its own and a socket path inside it. The echo handler runs on the
// listener's connection threads, hence the atomic counter, and it captures the fixture by pointer,
// so it may run only while the fixture lives.
class AgentBridgeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zab.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
        // Neither "made" nor "deeper" exists yet: start() has to create both.
        path = root + "/made/deeper/agent.sock";
    }
    void TearDown() override { fs::remove_all(root); }

    // Replies at once with the tool, a colon and the "path" argument if there is one: tool "x"
    // without arguments gives "x:".
    AgentBridgeListener::Handler echo() {
        return [this](const AgentBridgeRequest& request, AgentBridgeListener::Reply reply, auto) {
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
    // A second start while listening must succeed and leave the first one working.
    ASSERT_TRUE(listener.start());
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(permissions(root + "/made"), 0700u);
    EXPECT_EQ(permissions(root + "/made/deeper"), 0700u);
    EXPECT_EQ(permissions(path), 0600u);
    const auto response = AgentBridgeClient::send({"read_text", {{"path", "/a/b.png"}}}, path, 5);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->text, "read_text:/a/b.png");
    listener.stop();
    // A second stop must be as harmless as the second start.
    listener.stop();
    EXPECT_FALSE(fs::exists(path));
    // With the file gone, the client must report that nobody listens instead of passing on the
    // system's text for a failed connect.
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 1).error(), AgentBridgeSocketError::notListening());
}

// Two rules meet here: start() must replace a leftover socket file, and stop() must leave a file
// alone that another listener has since bound at the same path.
TEST_F(AgentBridgeTransport, ReplacesAStaleSocketAndLeavesAnotherListenersSocket) {
    {
        // A socket file nobody listens on any more.
        AgentBridgeListener stale(path, echo());
        // Starting it also makes the folders, which the bind by hand below needs.
        ASSERT_TRUE(stale.start());
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = AgentBridgeSocket::address(path);
        fs::remove(path);
        ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
        // Closing a bound Unix socket leaves its file behind, so the path now exists with nobody
        // behind it.
        close(descriptor);
        EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 1).error(), AgentBridgeSocketError::notListening());
    }
    AgentBridgeListener first(path, echo());
    ASSERT_TRUE(first.start());
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, path, 5));
    AgentBridgeListener second(path, echo());
    // Replaces the file that first bound. first still listens, but on a socket that no path leads
    // to any more.
    ASSERT_TRUE(second.start());
    first.stop();
    EXPECT_TRUE(fs::exists(path));
    // The file must not only exist but still lead to second.
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, path, 5));
}

// std::exit skips the destructors of local objects, so the file has to go by something that runs
// at exit. EXPECT_EXIT runs the block in a child process; code 1 says the listener had started and
// 3 that it had not, so a failed start cannot pass for a removed file.
TEST_F(AgentBridgeTransport, AnApplicationEndedThroughExitLeavesNoSocket) {
    // As when the X server goes: Qt ends the application with exit() from inside its event loop,
    // and no destructor stops the listener.
    EXPECT_EXIT(
        {
            AgentBridgeListener listener(path, echo());
            std::exit(listener.start() ? 1 : 3);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(AgentBridgeTransport, UnreadableRequestsGetTheReadError) {
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    // The newline belongs to the expected text, since exchangeRaw returns the raw bytes with the
    // line ending.
    const std::string expected = R"({"error":"Zentrope could not read the request."})" "\n";
    EXPECT_EQ(exchangeRaw(path, "garbage"), expected);
    EXPECT_EQ(exchangeRaw(path, R"({"tool":"x"})"), expected);
    // A client that sends nothing and closes its side.
    EXPECT_EQ(exchangeRaw(path, ""), expected);
    // Bytes after the newline are ignored.
    EXPECT_EQ(exchangeRaw(path, std::string(R"({"tool":"t","arguments":{}})") + "\ntrailing"), R"({"text":"t:"})" "\n");
    // Only the last exchange held a readable request; the three before it must be answered without
    // reaching the handler.
    EXPECT_EQ(handled, 1);
}

TEST_F(AgentBridgeTransport, PathLengthLimit) {
    // The root has 15 characters, so the folder with its slash has 16; 87 letters then make a path
    // of 103 bytes and 88 make one of 104.
    const std::string folder = root + "/";
    const std::string at103 = folder + std::string(103 - folder.size(), 'a');
    const std::string at104 = folder + std::string(104 - folder.size(), 'b');
    AgentBridgeListener fits(at103, echo());
    ASSERT_TRUE(fits.start());
    EXPECT_TRUE(AgentBridgeClient::send({"x", {}}, at103, 5));
    AgentBridgeListener tooLong(at104, echo());
    // Both ends must refuse the longer path with the same error, the listener before it binds and
    // the client before it connects.
    EXPECT_EQ(tooLong.start().error(), AgentBridgeSocketError::pathTooLong());
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, at104, 5).error(), AgentBridgeSocketError::pathTooLong());
    EXPECT_EQ(AgentBridgeSocketError::pathTooLong().errorDescription(),
              "Zentrope's agent socket path is too long for this computer.");
}

TEST_F(AgentBridgeTransport, DoubleReplyWritesOneLine) {
    // Both replies are given before the handler returns. exchangeRaw reads to the end of the
    // stream, so a second line would show up in the comparison.
    AgentBridgeListener listener(path, [](const AgentBridgeRequest&, AgentBridgeListener::Reply reply, auto) {
        reply(AgentBridgeResponse{"first", std::nullopt, std::nullopt});
        reply(AgentBridgeResponse{"second", std::nullopt, std::nullopt});
    });
    ASSERT_TRUE(listener.start());
    EXPECT_EQ(exchangeRaw(path, R"({"tool":"t","arguments":{}})"), R"({"text":"first"})" "\n");
}

TEST_F(AgentBridgeTransport, InvalidAnswersAndTimeouts) {
    // A listener that closes without replying answers nothing: the client reads an empty line.
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    // Points the fixture's path straight into the root, because a bind by hand creates no folders.
    const auto address = AgentBridgeSocket::address(path = root + "/raw.sock");
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    std::thread peer([server] {
        // One connection for each of the three sends below, in order: closed without a byte, a
        // line that is not JSON, and silence. The null pointer stands for silence.
        for (const char* answer : std::initializer_list<const char*>{"", "not json\n", nullptr}) {
            // The request is read before anything else because closing with unread bytes resets
            // the connection, and the client would then see an io error instead of an end of
            // stream.
            const int connection = accept(server, nullptr, nullptr);
            (void)AgentBridgeSocket::readLine(connection);
            if (answer) {
                (void)!write(connection, answer, strlen(answer));
            } else {
                // Silent until the client gives up and hangs up.
                char byte;
                while (recv(connection, &byte, 1, 0) > 0) {
                }
            }
            close(connection);
        }
    });
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 5).error(), AgentBridgeSocketError::invalidResponse());
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 5).error(), AgentBridgeSocketError::invalidResponse());
    // 0.5 seconds act as 1: the answer never comes within it.
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 0.5).error(), AgentBridgeSocketError::ioFromErrno(EAGAIN));
    // The thread ends once the third client has hung up; only then may the server socket it
    // accepts on be closed.
    peer.join();
    close(server);
}

// A connected client socket that has sent nothing.
int connectIdle(const std::string& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = AgentBridgeSocket::address(path);
    EXPECT_EQ(connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    // Keeps a missing answer from blocking the test for good, yet lasts well beyond the 13 seconds
    // allowed for the answers.
    AgentBridgeSocket::configure(descriptor, 30);
    return descriptor;
}

// Silent clients take up all the places; then one more must be turned away, the silent ones must
// be cut off together, and their places must become free again.
TEST_F(AgentBridgeTransport, ConnectionsAreBoundedInNumberAndIdleTime) {
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    std::vector<int> idle;
    // Connections are accepted in the order they came: the one after these finds them all taken.
    for (int index = 0; index < AgentBridgeListener::maximumConnections; ++index) idle.push_back(connectIdle(path));
    const auto started = std::chrono::steady_clock::now();
    const auto refused = AgentBridgeClient::send({"x", {}}, path, 30);
    // Being turned away is an ordinary answer with its error field set, not a failure of the
    // transport, so the result holds a value.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, AgentBridgeListener::tooManyConnectionsMessage);
    // The extra client must be told at once instead of waiting until a place becomes free.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // A client that trickles a byte now and then is cut off at the same deadline as a silent one.
    (void)!write(idle[0], "{", 1);
    // Sends one byte a second for up to 14 seconds. If each byte restarted the wait, this
    // connection would still be open when the 13 seconds checked below are over. The thread
    // returns early once the listener has closed and send fails.
    std::thread trickle([descriptor = idle[0]] {
        for (int second = 0; second < 14; ++second) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (send(descriptor, " ", 1, MSG_NOSIGNAL) < 0) return;
        }
    });
    const std::string unreadable = R"({"error":"Zentrope could not read the request."})" "\n";
    for (int descriptor : idle) {
        char buffer[200] = {};
        const ssize_t count = recv(descriptor, buffer, sizeof buffer, 0);
        // A failed recv returns -1; raised to 0 it gives an empty string and a plain mismatch,
        // where the cast alone would give an enormous length.
        EXPECT_EQ(std::string(buffer, std::size_t(std::max<ssize_t>(count, 0))), unreadable);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(13));
    trickle.join();
    for (int descriptor : idle) close(descriptor);
    // Once the listener has seen them go, there is room again.
    std::optional<std::string> answer;
    // A closed connection may hold its place a little longer, so the call is repeated for up to 20
    // seconds. A refused try carries no text and leaves the answer empty; "x:" can come only from
    // the echo handler.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         answer != "x:" && std::chrono::steady_clock::now() < until;) {
        const auto sent = AgentBridgeClient::send({"x", {}}, path, 5);
        answer = sent ? sent->text : std::nullopt;
        if (answer != "x:") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(answer, "x:");
}

// The handler keeps its reply without calling it, so the call stays open until the agent's side
// cancels. held and applicationSide are set on a connection thread and used from others, hence the
// lock around them.
TEST_F(AgentBridgeTransport, ACancelledCallEndsAtOnceOnBothSides) {
    std::atomic<int> cancelled = 0;
    std::shared_ptr<AgentBridgeCancellation> applicationSide;
    AgentBridgeListener::Reply held;
    std::mutex lock;
    AgentBridgeListener listener(path, [&](const AgentBridgeRequest&, AgentBridgeListener::Reply reply, auto cancellation) {
        // Counts instead of setting a flag, so that a callback run twice would show as 2.
        cancellation->onCancel([&] { ++cancelled; });
        std::lock_guard guard(lock);
        held = reply;
        applicationSide = cancellation;
    });
    ASSERT_TRUE(listener.start());
    AgentBridgeCancellation agentSide;
    // The agent gives up once the application holds the call.
    std::thread canceller([&] {
        // This held is a local flag that hides the reply of the same name. It polls every 5 ms
        // until the handler has stored its cancellation, so that the cancel hits a call under way
        // and not one still being sent.
        for (bool held = false; !held;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard guard(lock);
            held = applicationSide != nullptr;
        }
        agentSide.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    // With a time-out of 600 seconds, only the cancellation can end the call within the 2 seconds
    // checked next.
    EXPECT_EQ(AgentBridgeClient::send({"capture_area", {}}, path, 600, &agentSide).error(), AgentBridgeSocketError::cancelled());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    canceller.join();
    // The listener learns of the hang-up on its own thread, perhaps after the client has returned;
    // this waits up to 1000 times 20 ms, that is 20 seconds.
    for (int wait = 0; wait < 1000 && cancelled == 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cancelled, 1) << "the application hears that the agent gave up";
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(applicationSide->isCancelled());
        // A reply after the peer has gone must be dropped without harm.
        held(AgentBridgeResponse{"late", std::nullopt, std::nullopt});
    }
    // Already cancelled: nothing is sent and nothing waits.
    EXPECT_EQ(AgentBridgeClient::send({"x", {}}, path, 5, &agentSide).error(), AgentBridgeSocketError::cancelled());
    EXPECT_TRUE(agentSide.waitFor(60));
}

TEST_F(AgentBridgeTransport, ConnectingToAnApplicationThatNeverAcceptsIsBounded) {
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = AgentBridgeSocket::address(path = root + "/stopped.sock");
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    // Linux still queues one connection with a backlog of 0, which is why several are made below
    // to fill it.
    ASSERT_EQ(listen(server, 0), 0);
    // Fill the backlog, as a stopped application's fills.
    std::vector<int> waiting;
    // Non-blocking, so a connect that finds the queue full returns at once instead of hanging the
    // test. Which of the four got in does not matter, so the results are not looked at.
    for (int index = 0; index < 4; ++index) {
        const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
        waiting.push_back(descriptor);
    }
    const auto started = std::chrono::steady_clock::now();
    // A blocking connect to a full queue would wait for an accept that never comes; the one-second
    // time-out has to cover this stage as well as the reading.
    const auto result = AgentBridgeClient::send({"x", {}}, path, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AgentBridgeSocketError::ioFromErrno(EAGAIN));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    for (int descriptor : waiting) close(descriptor);
    close(server);
}

// A connection that cannot be accepted stays in the queue and keeps the listening socket readable,
// so poll returns at once each time. The test measures the processor time of a listener in that
// state.
TEST_F(AgentBridgeTransport, AcceptingAtTheDescriptorLimitPausesInsteadOfSpinning) {
    // Two pipes keep the processes in step: the child reports on ready that it listens at its
    // limit, and the parent reports on connected that its connections are waiting.
    int ready[2], connected[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(connected), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so the test framework it inherited does not go
    // on running in it. Codes 253 to 255 mark a failed preparation; the measured result is capped
    // at 250 to stay apart from them.
    if (child == 0) {
        // A listener alone in a process that has no descriptor left for a connection.
        AgentBridgeListener listener(path, [](const AgentBridgeRequest&, AgentBridgeListener::Reply reply, auto) { reply({}); });
        if (!listener.start()) _exit(255);
        // dup returns the lowest free number, so all lower ones are in use. If that is 9, a limit
        // of 9 allows only 0 to 8 and nothing more can be opened. This has to follow start(),
        // which needs descriptors itself.
        const int lowestFree = dup(0);
        close(lowestFree);
        const rlimit limit{rlim_t(lowestFree), rlim_t(lowestFree)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(254);
        (void)!write(ready[1], "r", 1);
        // Measured once the connections knock, which the accept thread cannot take.
        char knocked;
        if (read(connected[0], &knocked, 1) != 1) _exit(253);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        getrusage(RUSAGE_SELF, &after);
        // User and system time together, in milliseconds. A use of 2500 ms is reported as 25
        // tenths.
        const auto milliseconds = [](const rusage& usage) {
            return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        };
        // Tenths of a second of processor time in the 3 s.
        _exit(int(std::min<long>((milliseconds(after) - milliseconds(before)) / 100, 250)));
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::vector<int> waiting;
    for (int index = 0; index < 6; ++index) {
        // A Unix connect succeeds as soon as it is queued, without an accept, so these can wait on
        // a listener that cannot take them. Those that do not fit fail at once and are closed.
        const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const auto address = AgentBridgeSocket::address(path);
        if (connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) waiting.push_back(descriptor);
        else close(descriptor);
    }
    EXPECT_FALSE(waiting.empty());
    (void)!write(connected[1], "c", 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A loop that retries at once burns all 30 tenths.
    EXPECT_LT(WEXITSTATUS(status), 5) << "tenths of a second of processor time in 3 s";
    for (int descriptor : waiting) close(descriptor);
    for (int descriptor : {ready[0], ready[1], connected[0], connected[1]}) close(descriptor);
}

TEST(AgentBridgeSocketLimits, SixtyFourMebibytesAreRefusedBothWays) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string huge(AgentBridgeSocket::messageLimit, 'x');
    // Refused before a byte is sent, so the stream used below starts out empty.
    EXPECT_EQ(AgentBridgeSocket::writeLine(huge, pair[0]).error(), AgentBridgeSocketError::messageTooLarge());
    // The socket's buffer holds far less than this, so send blocks until readLine drains it; both
    // on one thread would hang. Sending directly also goes around the size check in writeLine, and
    // no newline is sent.
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < huge.size();) {
            const ssize_t count = send(pair[0], huge.data() + sent, huge.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) break;
            sent += std::size_t(count);
        }
        close(pair[0]);
    });
    EXPECT_EQ(AgentBridgeSocket::readLine(pair[1]).error(), AgentBridgeSocketError::messageTooLarge());
    // Closed before the join, so that a writer still blocked in send fails and its loop ends.
    close(pair[1]);
    writer.join();
}

// The file permissions are opened wide, so a client of another user can connect, and the listener
// itself has to turn it away.
TEST_F(AgentBridgeTransport, AnotherUsersClientGetsNothing) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    AgentBridgeListener listener(path, echo());
    ASSERT_TRUE(listener.start());
    // Opened up on purpose so that only the credential check stands in the way.
    for (const std::string& folder : {root, root + "/made", root + "/made/deeper"}) chmod(folder.c_str(), 0755);
    chmod(path.c_str(), 0666);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The groups are given up before the user id, because without root the process could no longer
    // change them. Exit codes from 100 mark a step that failed; smaller ones count received bytes.
    if (child == 0) {
        // As nobody: connect, send a request and count the bytes that come back.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(100);
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = AgentBridgeSocket::address(path);
        if (connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) _exit(101);
        // If the listener neither answers nor closes, recv fails after 5 seconds and the child
        // exits with 102 instead of hanging.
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
    // Withholding the answer is not enough: the request must not have reached the handler either.
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace zentrope

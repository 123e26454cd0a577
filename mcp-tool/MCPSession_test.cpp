/*
 * Drives a session through a harness whose forward function blocks until the test releases it or
 * the call is cancelled. The harness records the written lines and counts the cancelled calls
 * under one lock, and tests wait on its condition variable instead of sleeping. Each test ends the
 * session before its final checks, so that no call thread is still running then.
 */
#include "MCPSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <optional>
#include <set>
#include <thread>

namespace zentrope {
namespace {

using nlohmann::json;

// Builds a tools/call line. The id is a number, which lets the last test tell these replies from
// those to its pings.
std::string call(int id, const char* tool = "read_text") {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}}}}.dump();
}

// A session whose tool calls wait until released or cancelled.
struct SessionHarness {
    // The server has already been through initialize when the session gets it, so the tests can
    // begin with tool calls.
    MCPServer server = [] {
        MCPServer initialized("1", "/work");
        initialized.read(R"({"jsonrpc":"2.0","id":0,"method":"initialize"})");
        return initialized;
    }();
    std::mutex lock;
    std::condition_variable changed;
    std::vector<json> written;
    int cancelled = 0;
    bool released = false;
    // Whether two lines were ever written at the same time.
    std::atomic<int> writing = 0;
    std::atomic<bool> overlapped = false;
    // Last, so that its end (which waits for its calls' threads) comes before the rest goes.
    std::optional<MCPSession> session{std::in_place, server,
                       [this](const AgentBridgeRequest& request, AgentBridgeCancellation& cancellation) {
                           // Waits for release or cancellation, as an exchange with the application does.
                           while (!cancellation.waitFor(0.01)) {
                               // The lock is taken afresh on each round and not held during the
                               // wait, so release() and the other calls can get in between.
                               std::lock_guard guard(lock);
                               if (released) return AgentBridgeResponse{"done " + request.tool, std::nullopt, std::nullopt};
                           }
                           std::lock_guard guard(lock);
                           // Counted before the failure is returned, so a test can see that the
                           // call was cut even though the session writes no reply for it.
                           ++cancelled;
                           changed.notify_all();
                           return AgentBridgeResponse::failure("cut");
                       },
                       [this](const std::string& line) {
                           // Counted outside the harness lock on purpose: that lock would itself
                           // keep writers apart and hide an overlap. A second writer arriving
                           // before the decrement finds 1 here and sets the flag.
                           if (writing++ > 0) overlapped = true;
                           // Gives other threads a chance to run while the count is raised, which
                           // makes an overlap likelier to show.
                           std::this_thread::yield();
                           --writing;
                           std::lock_guard guard(lock);
                           written.push_back(json::parse(line));
                           changed.notify_all();
                       }};

    // Needs no notification, because waiting calls look at the flag again after each pause of
    // 0.01.
    void release() {
        std::lock_guard guard(lock);
        released = true;
    }
    // The condition is evaluated with the lock held, so it may read the harness fields but must
    // not lock again. After ten seconds the result is false and the test fails instead of hanging.
    bool waitFor(const std::function<bool()>& condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), condition);
    }
};

TEST(MCPSession, ALongCallHoldsBackNeitherAPingNorItsCancellation) {
    SessionHarness h;
    h.session->handle(call(1, "capture_area"));
    h.session->handle(call(2));
    h.session->handle(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    // Both calls are still blocked, so the ping's reply must be the first line written.
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 1; }));
    EXPECT_EQ(h.written[0]["id"], 3);

    h.session->handle(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,"reason":"user"}})");
    // Waits until call 1 has been cut before releasing, otherwise it could end as an ordinary
    // success.
    ASSERT_TRUE(h.waitFor([&] { return h.cancelled == 1; }));
    h.release();
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 2; }));
    // Its end waits for every call's thread: nothing can be written after it.
    h.session.reset();
    // Taken only after the session has ended: ending it while holding this lock would block, as
    // the call threads need the lock to finish.
    std::lock_guard guard(h.lock);
    // The cancelled call is never answered; the other one is.
    ASSERT_EQ(h.written.size(), 2u);
    EXPECT_EQ(h.written[1]["id"], 2);
    EXPECT_EQ(h.written[1]["result"]["content"][0]["text"], "done read_text");
}

TEST(MCPSession, EndOfInputCutsEveryCallAndTooManyAreRefused) {
    SessionHarness h;
    // Nothing is released, so these calls occupy all 16 places and call 99 is the one over the
    // limit.
    for (int id = 1; id <= MCPSession::maximumCalls; ++id) h.session->handle(call(id));
    h.session->handle(call(99));
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 1; }));
    EXPECT_EQ(h.written[0]["id"], 99);
    EXPECT_EQ(h.written[0]["result"]["content"][0]["text"], MCPSession::tooManyCallsMessage);
    h.session->close();
    ASSERT_TRUE(h.waitFor([&] { return h.cancelled == MCPSession::maximumCalls; }));
    // Both lines would normally be answered at once, but after close() their replies are dropped,
    // so the count stays at the one refusal.
    h.session->handle(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    h.session->refuseOversizedLine();
    h.session.reset();
    std::lock_guard guard(h.lock);
    EXPECT_EQ(h.written.size(), 1u) << "nothing is written once the input has ended";
}

// Replies of calls that end together and the reading thread's own answers never share a line.
TEST(MCPSession, EveryCallIsAnsweredOnALineOfItsOwn) {
    SessionHarness h;
    for (int id = 1; id <= MCPSession::maximumCalls; ++id) h.session->handle(call(id, "list_windows"));
    // Releases the calls just before the reading thread starts writing, so that their replies
    // compete with its own.
    h.release();
    for (int line = 0; line < 50; ++line) {
        h.session->refuseOversizedLine();
        h.session->handle(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
    }
    // 50 rounds of two lines each give 100 replies, and the 16 calls bring the total to 116.
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 100u + MCPSession::maximumCalls; }));
    h.session.reset();
    EXPECT_FALSE(h.overlapped);
    std::set<int> answered;
    for (const json& line : h.written) {
        // Pings carry the string "p" and unreadable lines a null id, so the set collects only the
        // ids of calls. Its size shows that each of the 16 was answered.
        if (line["id"].is_number()) answered.insert(line["id"].get<int>());
        if (line["id"].is_null()) {
            // The JSON-RPC code for a parse error.
            EXPECT_EQ(line["error"]["code"], -32700);
        }
    }
    EXPECT_EQ(answered.size(), std::size_t(MCPSession::maximumCalls));
}

} // namespace
} // namespace zentrope

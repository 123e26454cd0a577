#include "MCPSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace zentrope {
namespace {

using nlohmann::json;

std::string call(int id, const char* tool = "read_text") {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}}}}.dump();
}

// A session whose tool calls wait until released or cancelled.
struct SessionHarness {
    MCPServer server{"1", [](const AgentBridgeRequest&) { return AgentBridgeResponse{}; }};
    std::mutex lock;
    std::condition_variable changed;
    std::vector<json> written;
    int cancelled = 0;
    bool released = false;
    MCPSession session{server,
                       [this](const AgentBridgeRequest& request, AgentBridgeCancellation& cancellation) {
                           // Waits for release or cancellation, as an exchange with the application does.
                           while (!cancellation.waitFor(0.01)) {
                               std::lock_guard guard(lock);
                               if (released) return AgentBridgeResponse{"done " + request.tool, std::nullopt, std::nullopt};
                           }
                           std::lock_guard guard(lock);
                           ++cancelled;
                           changed.notify_all();
                           return AgentBridgeResponse::failure("cut");
                       },
                       [this](const std::string& line) {
                           std::lock_guard guard(lock);
                           written.push_back(json::parse(line));
                           changed.notify_all();
                       }};

    bool waitFor(const std::function<bool()>& condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), condition);
    }
};

TEST(MCPSession, ALongCallHoldsBackNeitherAPingNorItsCancellation) {
    SessionHarness h;
    h.session.handle(call(1, "capture_area"));
    h.session.handle(call(2));
    h.session.handle(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 1; }));
    EXPECT_EQ(h.written[0]["id"], 3);

    h.session.handle(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,"reason":"user"}})");
    ASSERT_TRUE(h.waitFor([&] { return h.cancelled == 1; }));
    {
        std::lock_guard guard(h.lock);
        h.released = true;
    }
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard guard(h.lock);
    // The cancelled call is never answered; the other one is.
    ASSERT_EQ(h.written.size(), 2u);
    EXPECT_EQ(h.written[1]["id"], 2);
    EXPECT_EQ(h.written[1]["result"]["content"][0]["text"], "done read_text");
}

TEST(MCPSession, EndOfInputCutsEveryCallAndTooManyAreRefused) {
    SessionHarness h;
    for (int id = 1; id <= MCPSession::maximumCalls; ++id) h.session.handle(call(id));
    h.session.handle(call(99));
    ASSERT_TRUE(h.waitFor([&] { return h.written.size() == 1; }));
    EXPECT_EQ(h.written[0]["id"], 99);
    EXPECT_EQ(h.written[0]["result"]["content"][0]["text"], MCPSession::tooManyCallsMessage);
    h.session.close();
    ASSERT_TRUE(h.waitFor([&] { return h.cancelled == MCPSession::maximumCalls; }));
    h.session.handle(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard guard(h.lock);
    EXPECT_EQ(h.written.size(), 1u) << "nothing is written once the input has ended";
}

} // namespace
} // namespace zentrope

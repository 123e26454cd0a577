#include "MCPServer.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using nlohmann::json;

class MCPServerTest : public ::testing::Test {
protected:
    // The reply parsed, or null when there was none.
    json reply(const std::string& line) {
        const auto text = server.handle(line);
        if (!text) return nullptr;
        EXPECT_EQ(text->find('\n'), std::string::npos);
        return json::parse(*text);
    }
    json call(const json& params) {
        return reply(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}}.dump());
    }

    std::vector<AgentBridgeRequest> forwarded;
    AgentBridgeResponse answer{"ok", std::nullopt, std::nullopt};
    MCPServer server{"1.2.3", [this](const AgentBridgeRequest& request) {
                         forwarded.push_back(request);
                         return answer;
                     }};
};

TEST_F(MCPServerTest, SilentLinesAndParseErrors) {
    EXPECT_TRUE(reply("{}").is_null());
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","method":"notifications/initialized"})").is_null());
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","id":null,"method":"ping"})").is_null());
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","id":3,"method":7})").is_null());
    const json parseError = json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
    for (const char* bad : {"not json", "[]", R"([{"id":1,"method":"ping"}])", "42", "\"x\"", "{\"id\":1,"})
        EXPECT_EQ(reply(bad), parseError) << bad;
    EXPECT_EQ(json::parse(MCPServer::parseErrorReply()), parseError);
}

TEST_F(MCPServerTest, InitializeNegotiatesTheVersion) {
    const auto initialize = [this](const json& params) {
        json message{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}};
        if (!params.is_null()) message["params"] = params;
        return reply(message.dump())["result"];
    };
    EXPECT_EQ(initialize(json{{"protocolVersion", "2025-03-26"}})["protocolVersion"], "2025-03-26");
    EXPECT_EQ(initialize(json{{"protocolVersion", "2024-11-05"}})["protocolVersion"], "2024-11-05");
    EXPECT_EQ(initialize(json{{"protocolVersion", "2099-01-01"}})["protocolVersion"], "2025-06-18");
    const json result = initialize(nullptr);
    EXPECT_EQ(result["protocolVersion"], "2025-06-18");
    EXPECT_EQ(result["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(result["serverInfo"], json::parse(R"({"name":"zentrope","title":"Zentrope","version":"1.2.3"})"));
    EXPECT_EQ(result["instructions"], MCPServer::instructions);
    EXPECT_NE(MCPServer::instructions.find("this computer"), std::string::npos);
    EXPECT_EQ(MCPServer::instructions.find("Mac"), std::string::npos);
}

TEST_F(MCPServerTest, PingAndUnknownMethodsKeepTheirIds) {
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":7,"method":"ping"})"), json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"r1","method":"resources/list"})"),
              json::parse(R"({"jsonrpc":"2.0","id":"r1","error":{"code":-32601,"message":"Method not found: resources/list"}})"));
}

TEST_F(MCPServerTest, ToolListFollowsTheTable) {
    const json tools = reply(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")["result"]["tools"];
    ASSERT_EQ(tools.size(), 10u);
    EXPECT_EQ(tools[0]["name"], "list_windows");
    EXPECT_EQ(tools[9]["name"], "redact");
    for (const json& tool : tools) {
        EXPECT_EQ(tool["annotations"]["readOnlyHint"], tool["name"] != "capture_area");
        EXPECT_EQ(tool["annotations"]["openWorldHint"], false);
        EXPECT_EQ(tool["inputSchema"]["type"], "object");
    }
}

TEST_F(MCPServerTest, RefusedCalls) {
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {json{{"name", "nope"}}, "Unknown tool: nope"},
        {json::object(), "Unknown tool: "},
        {json{{"name", 5}}, "Unknown tool: "},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", true}}}}, "window_id must be a number, not a boolean, null or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", "a"}, {"x", nullptr}}}}, "x must be a number, not a boolean, null or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"height", json::array()}}}}, "height must be a number, not a boolean, null or object."},
    };
    for (const Case& c : cases) {
        const json error = call(c.params)["error"];
        EXPECT_EQ(error["code"], -32602);
        EXPECT_EQ(error["message"], c.message);
    }
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(MCPServerTest, ArgumentsBecomeText) {
    call(json{{"name", "capture_window"}, {"arguments", {{"window_id", 42}, {"x", 2.5}, {"y", 3.0}, {"title", "T"}}}});
    call(json{{"name", "capture_window"}, {"arguments", {{"window_id", "42"}}}});
    call(json{{"name", "read_text"}, {"arguments", {{"path", 5}}}});
    call(json{{"name", "read_text"}, {"arguments", {{"path", {{"a", 1}}}, {"flag", true}, {"off", false}}}});
    call(json{{"name", "list_windows"}, {"arguments", "not an object"}});
    ASSERT_EQ(forwarded.size(), 5u);
    EXPECT_EQ(forwarded[0], (AgentBridgeRequest{"capture_window", {{"window_id", "42"}, {"x", "2.5"}, {"y", "3"}, {"title", "T"}}}));
    EXPECT_EQ(forwarded[1].arguments.at("window_id"), "42");
    EXPECT_EQ(forwarded[2].arguments.at("path"), "5");
    EXPECT_EQ(forwarded[3].arguments, (std::map<std::string, std::string>{{"flag", "1"}, {"off", "0"}}));
    EXPECT_EQ(forwarded[4], (AgentBridgeRequest{"list_windows", {}}));
}

TEST_F(MCPServerTest, ToolResults) {
    const auto result = [this](AgentBridgeResponse response) {
        answer = std::move(response);
        return call(json{{"name", "read_text"}})["result"];
    };
    EXPECT_EQ(result(AgentBridgeResponse{"ignored", "AAAA", "Broken."}),
              json::parse(R"({"content":[{"type":"text","text":"Broken."}],"isError":true})"));
    EXPECT_EQ(result(AgentBridgeResponse{"Captured", "AAAA", std::nullopt}),
              json::parse(R"({"content":[{"type":"text","text":"Captured"},{"type":"image","data":"AAAA","mimeType":"image/png"}],"isError":false})"));
    EXPECT_EQ(result(AgentBridgeResponse{"", std::nullopt, std::nullopt}),
              json::parse(R"({"content":[{"type":"text","text":"Done."}],"isError":false})"));
    EXPECT_EQ(result(AgentBridgeResponse{std::nullopt, "", std::nullopt})["content"].size(), 1u);
    answer = AgentBridgeResponse{"/tmp/a/b.png", std::nullopt, std::nullopt};
    EXPECT_NE(server.handle(R"({"id":1,"method":"tools/call","params":{"name":"read_text"}})")->find("/tmp/a/b.png"),
              std::string::npos);
}

TEST(MCPLines, BlankLines) {
    for (const char* blank : {"", " ", "\t \t", "\xC2\xA0", " \xE3\x80\x80 "}) EXPECT_TRUE(isBlankLine(blank)) << blank;
    for (const char* filled : {"  {}", "x", "\xC2", "\r"}) EXPECT_FALSE(isBlankLine(filled)) << filled;
}

} // namespace
} // namespace zentrope

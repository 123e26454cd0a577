/*
 * Feeds JSON-RPC lines to the server's read() and compares the parsed reply, or the bridge request
 * it yields, with exact expected values. The fixture plays both the client and the application: it
 * records a tool call's request and answers it with a canned response through callReply(), so no
 * bridge has to run. Its session is opened before each test body, because the server refuses tool
 * calls until initialize has been served. Tests of the lifecycle and of version negotiation build
 * servers of their own, since they need a session that has not been opened yet.
 */
#include "MCPServer.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using nlohmann::json;

// Holds one open session per test. GoogleTest builds a new fixture object for each TEST_F, so the
// server state, the recorded requests and the canned answer do not leak from one test to the next.
class MCPServerTest : public ::testing::Test {
protected:
    // The reply parsed, or null when there was none; a tool call is answered with `answer`.
    json reply(const std::string& line) {
        // The message is kept as a mutable copy because a tool call comes back without a reply
        // line; the branch below fills it in, and both kinds then pass through the same checks.
        MCPMessage message = server.read(line);
        if (message.kind == MCPMessage::Kind::toolCall) {
            // The request is recorded as read() produced it, after arguments were turned into text
            // and relative paths resolved, so tests compare what would go over the bridge and not
            // what the client sent.
            forwarded.push_back(message.request);
            message.reply = MCPServer::callReply(message.id, answer);
        } else if (message.kind != MCPMessage::Kind::reply) {
            // Becomes a JSON null, which callers test with is_null(). A cancellation ends here as
            // well as a notification, so a test that must tell the two apart has to call
            // server.read() itself.
            return nullptr;
        }
        // The protocol is one message a line, so a raw line break inside a reply would split it in
        // two for the client. Breaks within strings must therefore leave as JSON escapes.
        EXPECT_EQ(message.reply.find('\n'), std::string::npos);
        return json::parse(message.reply);
    }
    // Sends a tools/call with the given params. Reusing id 1 is harmless, as each call is answered
    // before the next line is read.
    json call(const json& params) {
        return reply(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}}.dump());
    }

    // Without this step each tools/call would be answered with the "send initialize first" error.
    // ASSERT_TRUE in SetUp makes GoogleTest skip the test body if the session does not open,
    // instead of reporting a string of misleading failures.
    void SetUp() override { ASSERT_TRUE(reply(R"({"jsonrpc":"2.0","id":0,"method":"initialize"})").contains("result")); }

    // Grows over a whole test, in the order of the calls; a test that looks at one call at a time
    // has to clear it first.
    std::vector<AgentBridgeRequest> forwarded;
    // The members are, in order, the text, the image data and the error message. A test may
    // replace this before a call to choose what the application answers.
    AgentBridgeResponse answer{"ok", std::nullopt, std::nullopt};
    MCPServer server{"1.2.3", "/home/agent/project"};
};

TEST_F(MCPServerTest, JsonRpcFraming) {
    // A message with a method but no id is a notification, and JSON-RPC forbids answering those,
    // even with an empty result.
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","method":"notifications/initialized"})").is_null());
    // A null id counts as no id, so this ping gets no reply. Compare the id of true in the table
    // below, which is refused as invalid.
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","id":null,"method":"ping"})").is_null());
    // A client's answer to a request (we send none) needs no reply.
    EXPECT_TRUE(reply(R"({"jsonrpc":"2.0","id":4,"result":{}})").is_null());
    // Builds the whole error envelope, so that the comparison also catches extra or missing
    // members. The id is null where the request's own id could not be read or is not a valid one.
    const auto failure = [](const json& id, int code, const char* message) {
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
    };
    struct Case {
        const char* line;
        json expected;
    };
    // Text that does not parse gives -32700, while JSON that parses but is no valid request gives
    // -32600. The id survives a refusal when it is usable: a method of 7 with id 3 is answered
    // under id 3, but an id of [1] is answered under null.
    const Case cases[] = {
        {"not json", failure(nullptr, -32700, "Parse error")},
        {"{\"id\":1,", failure(nullptr, -32700, "Parse error")},
        // Batches, and any other JSON that is not an object, are invalid requests.
        {"[]", failure(nullptr, -32600, "Invalid Request")},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", failure(nullptr, -32600, "Invalid Request")},
        {"42", failure(nullptr, -32600, "Invalid Request")},
        {"\"x\"", failure(nullptr, -32600, "Invalid Request")},
        // A method that is not a string is answered, with the id when it is a valid one.
        {R"({"jsonrpc":"2.0","id":3,"method":7})", failure(3, -32600, "Invalid Request")},
        {R"({"jsonrpc":"2.0","method":["ping"]})", failure(nullptr, -32600, "Invalid Request")},
        // An id that is neither a string nor a number is never echoed back.
        {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", failure(nullptr, -32600, "Invalid Request")},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", failure(nullptr, -32600, "Invalid Request")},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", failure(nullptr, -32600, "Invalid Request")},
        // Every message says it is JSON-RPC 2.0; one that does not is no request, of any kind.
        {"{}", failure(nullptr, -32600, "Invalid Request")},
        {R"({"id":5,"method":"ping"})", failure(5, -32600, "Invalid Request")},
        {R"({"jsonrpc":"1.0","id":"a","method":"tools/list"})", failure("a", -32600, "Invalid Request")},
        {R"({"jsonrpc":2.0,"id":6,"method":"ping"})", failure(6, -32600, "Invalid Request")},
        {R"({"method":"notifications/initialized"})", failure(nullptr, -32600, "Invalid Request")},
        {R"({"id":4,"result":{}})", failure(4, -32600, "Invalid Request")},
    };
    for (const Case& c : cases) EXPECT_EQ(reply(c.line), c.expected) << c.line;
    EXPECT_EQ(json::parse(MCPServer::parseErrorReply()), failure(nullptr, -32700, "Parse error"));
    // A fractional id must come back as the same number; the client matches replies to requests by
    // it, so rounding 2.5 to 2 would orphan the request.
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":2.5,"method":"ping"})")["id"], 2.5);
}

TEST_F(MCPServerTest, ReadSortsCallsAndCancellations) {
    // Goes to read() directly, because the fixture's reply() would answer the call at once and
    // hide its kind, id and request.
    const MCPMessage call = server.read(R"({"jsonrpc":"2.0","id":"c1","method":"tools/call","params":{"name":"read_text","arguments":{"path":"/a.png"}}})");
    EXPECT_EQ(call.kind, MCPMessage::Kind::toolCall);
    EXPECT_EQ(call.id, "c1");
    EXPECT_EQ(call.request, (AgentBridgeRequest{"read_text", {{"path", "/a.png"}}}));
    // The id handed out with the call is all that ties the later answer to it, so callReply() can
    // be static and run without the server's state.
    EXPECT_EQ(json::parse(MCPServer::callReply(call.id, answer)),
              json::parse(R"({"jsonrpc":"2.0","id":"c1","result":{"content":[{"type":"text","text":"ok"}],"isError":false}})"));

    // A cancellation has no id of its own; the id it reports is the requestId of the call being
    // given up. It keeps its JSON type, so 7 stays a number and can be matched against the id of
    // the pending call.
    const MCPMessage cancel = server.read(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7,"reason":"x"}})");
    EXPECT_EQ(cancel.kind, MCPMessage::Kind::cancellation);
    EXPECT_EQ(cancel.id, 7);
    // An unusable requestId names no call. The line is a notification, so it is dropped silently
    // instead of being answered with an error.
    EXPECT_EQ(server.read(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":{"a":1}}})").kind,
              MCPMessage::Kind::none);
    EXPECT_EQ(server.read(R"({"jsonrpc":"2.0","method":"notifications/cancelled"})").kind, MCPMessage::Kind::none);
}

// The lifecycle, line after line of one session: before initialize only ping is served, then
// everything, and initialize only once.
TEST(MCPServerLifecycle, OnlyPingBeforeInitializeAndInitializeOnce) {
    // A plain TEST with its own server, as the fixture's SetUp would already have used up the
    // single initialize.
    MCPServer server{"1", "/work"};
    // Every method gets the same params, though just tools/call needs the tool name. list_windows
    // serves here because it is accepted without arguments.
    const auto request = [](const char* method) {
        return json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", {{"name", "list_windows"}}}}.dump();
    };
    const auto refusal = [](const char* message) { return json{{"code", -32600}, {"message", message}}; };
    const json notYet = refusal("Invalid Request: send initialize first; before it only ping is served.");
    // A null error means that a result is expected. For a tool call the field is not looked at,
    // since there is no reply to compare.
    struct Step {
        const char* method;
        MCPMessage::Kind kind;
        json error;
    };
    // The order of the rows is the test: all of them go to one server and each depends on the
    // state the earlier ones left. The rows after the second initialize show that refusing it does
    // not close the session that is already open.
    const Step steps[] = {
        {"tools/list", MCPMessage::Kind::reply, notYet},
        {"tools/call", MCPMessage::Kind::reply, notYet},
        {"resources/list", MCPMessage::Kind::reply, notYet},
        {"ping", MCPMessage::Kind::reply, nullptr},
        {"initialize", MCPMessage::Kind::reply, nullptr},
        {"initialize", MCPMessage::Kind::reply, refusal("Invalid Request: this session was initialized already.")},
        {"ping", MCPMessage::Kind::reply, nullptr},
        {"tools/list", MCPMessage::Kind::reply, nullptr},
        {"tools/call", MCPMessage::Kind::toolCall, nullptr},
    };
    for (const Step& step : steps) {
        const MCPMessage message = server.read(request(step.method));
        EXPECT_EQ(message.kind, step.kind) << step.method;
        // A tool call leaves the reply empty until its caller has run it, and parsing an empty
        // text would throw.
        if (message.kind != MCPMessage::Kind::reply) continue;
        const json reply = json::parse(message.reply);
        EXPECT_EQ(reply["id"], 1) << step.method;
        if (step.error.is_null()) EXPECT_TRUE(reply.contains("result")) << step.method << ": " << reply;
        else EXPECT_EQ(reply["error"], step.error) << step.method;
    }
}

TEST(MCPServerInitialize, NegotiatesTheVersion) {
    const auto initialize = [](const json& params) {
        // A new server for each negotiation, because a second initialize on the same one is
        // refused and would carry no result.
        MCPServer server{"1.2.3", "/work"};
        json message{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}};
        // With null the member is left out altogether, which tests a client that sends no params
        // rather than one that sends "params": null.
        if (!params.is_null()) message["params"] = params;
        return json::parse(server.read(message.dump()).reply)["result"];
    };
    EXPECT_EQ(initialize(json{{"protocolVersion", "2025-03-26"}})["protocolVersion"], "2025-03-26");
    EXPECT_EQ(initialize(json{{"protocolVersion", "2024-11-05"}})["protocolVersion"], "2024-11-05");
    // A version the server does not know is no error: it answers with the first entry of
    // supportedProtocolVersions, and the client decides whether it can go on. A request without a
    // version gets the same answer, so reordering that array changes both.
    EXPECT_EQ(initialize(json{{"protocolVersion", "2099-01-01"}})["protocolVersion"], "2025-06-18");
    const json result = initialize(nullptr);
    EXPECT_EQ(result["protocolVersion"], "2025-06-18");
    EXPECT_EQ(result["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(result["serverInfo"], json::parse(R"({"name":"zentrope","title":"Zentrope","version":"1.2.3"})"));
    EXPECT_EQ(result["instructions"], MCPServer::instructions);
    EXPECT_NE(MCPServer::instructions.find("this computer"), std::string::npos);
    // The text is sent to agents on whichever system the server runs, so it must speak of "this
    // computer" and not name one platform.
    EXPECT_EQ(MCPServer::instructions.find("Mac"), std::string::npos);
}

TEST_F(MCPServerTest, PingAndUnknownMethodsKeepTheirIds) {
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":7,"method":"ping"})"), json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
    // An open session answers a method it does not know with -32601 and the method's name. Before
    // initialize the same line would get -32600, as the lifecycle check comes first.
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"r1","method":"resources/list"})"),
              json::parse(R"({"jsonrpc":"2.0","id":"r1","error":{"code":-32601,"message":"Method not found: resources/list"}})"));
}

TEST_F(MCPServerTest, ToolListFollowsTheTable) {
    const json tools = reply(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")["result"]["tools"];
    // An assertion and not an expectation, because the lines below index up to tools[9]. Adding a
    // tool means changing this count, and the last name too if it goes at the end.
    ASSERT_EQ(tools.size(), 10u);
    EXPECT_EQ(tools[0]["name"], "list_windows");
    EXPECT_EQ(tools[9]["name"], "redact");
    for (const json& tool : tools) {
        // The right side is a comparison: the hint must be false for capture_area and true for
        // each other tool. A new tool that changes something would have to be added to this
        // condition.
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
    // Each row has one fault, and the message must name the argument at fault. In the row with x
    // "1" and y "two", x passes as text that reads as a number, and the refusal is about y. For
    // window_id, "42.0" and "0x2a" do read as numbers but are refused as not whole, whereas "abc"
    // fails at the earlier step and gets the other message.
    const Case cases[] = {
        {json{{"name", "nope"}}, "Unknown tool: nope"},
        {json::object(), "Unknown tool: "},
        {json{{"name", 5}}, "Unknown tool: "},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", true}}}}, "window_id must be a number, not a boolean, null or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", "a"}, {"x", nullptr}}}}, "x must be a number, not a boolean, null or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"height", json::array()}}}}, "height must be a number, not a boolean, null or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", json::array({"xterm"})}}}}, "app must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", 123}}}}, "app must be a string, not a number, boolean, null, array or object."},
        // Text stands for a number only when it reads as one; window_id takes whole numbers.
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", "abc"}}}}, "window_id must be a number, not text that does not read as one."},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", ""}}}}, "window_id must be a number, not text that does not read as one."},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", 1.5}}}}, "window_id must be a whole number."},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", "42.0"}}}}, "window_id must be a whole number."},
        {json{{"name", "capture_window"}, {"arguments", {{"window_id", "0x2a"}}}}, "window_id must be a whole number."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", "a"}, {"x", "1"}, {"y", "two"}}}}, "y must be a number, not text that does not read as one."},
        {json{{"name", "capture_window"}, {"arguments", {{"app", "a"}, {"width", " 3"}}}}, "width must be a number, not text that does not read as one."},
        // A path of the wrong type must not fall back to the latest capture.
        {json{{"name", "read_text"}, {"arguments", {{"path", json::array({"/a.png"})}}}}, "path must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "read_table"}, {"arguments", {{"path", {{"file", "/a.png"}}}}}}, "path must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "read_code"}, {"arguments", {{"path", nullptr}}}}, "path must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "find_text"}, {"arguments", {{"query", "a"}, {"path", true}}}}, "path must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "compare"}, {"arguments", {{"before", "/a.png"}, {"after", json::array()}}}}, "after must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "redact"}, {"arguments", {{"path", json::object()}}}}, "path must be a string, not a number, boolean, null, array or object."},
        // A number is no file name, an empty path no file, and arguments that are no object
        // are not the absent arguments that mean the latest capture.
        {json{{"name", "read_text"}, {"arguments", {{"path", 5}}}}, "path must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "find_text"}, {"arguments", {{"query", 5}}}}, "query must be a string, not a number, boolean, null, array or object."},
        {json{{"name", "read_text"}, {"arguments", {{"path", ""}}}}, "path must name an image file; leave it out to use the latest capture."},
        {json{{"name", "compare"}, {"arguments", {{"before", ""}, {"after", "/b.png"}}}}, "before must name an image file; leave it out to use the latest capture."},
        {json{{"name", "read_code"}, {"arguments", "/a.png"}}, "arguments must be an object."},
        {json{{"name", "read_table"}, {"arguments", json::array({"/a.png"})}}, "arguments must be an object."},
        {json{{"name", "list_windows"}, {"arguments", 5}}, "arguments must be an object."},
    };
    for (const Case& c : cases) {
        // These refusals are JSON-RPC errors, found under "error". Had a call been let through,
        // the fixture would have answered it with a result, and the comparisons below would fail
        // on a null error.
        const json error = call(c.params)["error"];
        EXPECT_EQ(error["code"], -32602);
        EXPECT_EQ(error["message"], c.message);
    }
    // Shows that no refused call reached the bridge, not even in part; forwarded is filled
    // whenever read() returns a tool call.
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(MCPServerTest, ArgumentsBecomeText) {
    // Covers the number formats in one call: 42 becomes "42", 2.5 stays "2.5", and 3.0 loses its
    // fraction and becomes "3".
    call(json{{"name", "capture_window"}, {"arguments", {{"window_id", 42}, {"x", 2.5}, {"y", 3.0}, {"title", "T"}}}});
    // Values of the right type, even out of range, are the tool's to judge.
    call(json{{"name", "capture_window"}, {"arguments", {{"window_id", 0}, {"x", "-1"}, {"y", "0x10"}, {"width", "inf"}}}});
    call(json{{"name", "capture_window"}, {"arguments", {{"window_id", "42"}}}});
    // The text "5" is a valid file name, so it is resolved like any relative path. The number 5 in
    // the same place is refused, as RefusedCalls shows.
    call(json{{"name", "read_text"}, {"arguments", {{"path", "5"}}}});
    // Arguments the tool does not know are not examined.
    call(json{{"name", "read_text"}, {"arguments", {{"other", {{"a", 1}}}, {"flag", true}, {"off", false}}}});
    // Null arguments count as absent ones and the call goes through, while other values that are
    // not objects, such as 5, are refused.
    call(json{{"name", "list_windows"}, {"arguments", nullptr}});
    ASSERT_EQ(forwarded.size(), 6u);
    EXPECT_EQ(forwarded[0], (AgentBridgeRequest{"capture_window", {{"window_id", "42"}, {"x", "2.5"}, {"y", "3"}, {"title", "T"}}}));
    // Text that reads as a number is forwarded letter for letter: "0x10" is not rewritten as "16",
    // and "-1" and "inf" are left for the tool to reject.
    EXPECT_EQ(forwarded[1].arguments, (std::map<std::string, std::string>{{"window_id", "0"}, {"x", "-1"}, {"y", "0x10"}, {"width", "inf"}}));
    EXPECT_EQ(forwarded[2].arguments.at("window_id"), "42");
    EXPECT_EQ(forwarded[3].arguments.at("path"), "/home/agent/project/5");
    // The nested object has no text form and is dropped, while the booleans become "1" and "0". No
    // path is added either, so the tool still sees that none was given.
    EXPECT_EQ(forwarded[4].arguments, (std::map<std::string, std::string>{{"flag", "1"}, {"off", "0"}}));
    EXPECT_EQ(forwarded[5], (AgentBridgeRequest{"list_windows", {}}));
}

// The application cannot know the agent's working folder: every image path leaves here absolute.
TEST_F(MCPServerTest, RelativeImagePathsStartInTheWorkingFolder) {
    struct Case {
        const char* tool;
        json arguments;
        std::map<std::string, std::string> forwarded;
    };
    // The folder and the path are joined by a slash and not tidied: "../shots/a b.png" keeps its
    // dots and its space. Just "~" alone or before a slash means the home folder, so
    // "~other/a.png" is treated as relative.
    const Case cases[] = {
        {"read_text", {{"path", "notes.png"}}, {{"path", "/home/agent/project/notes.png"}}},
        {"read_table", {{"path", "../shots/a b.png"}}, {{"path", "/home/agent/project/../shots/a b.png"}}},
        {"read_code", {{"path", "./code.png"}}, {{"path", "/home/agent/project/./code.png"}}},
        {"find_text", {{"query", "x"}, {"path", "~other/a.png"}}, {{"query", "x"}, {"path", "/home/agent/project/~other/a.png"}}},
        {"compare", {{"before", "a.png"}, {"after", "/tmp/b.png"}}, {{"before", "/home/agent/project/a.png"}, {"after", "/tmp/b.png"}}},
        {"redact", {{"path", "secret.png"}}, {{"path", "/home/agent/project/secret.png"}}},
        // Absolute paths and the home folder pass as they are; so does what is no path of the tool.
        {"read_text", {{"path", "/abs/a.png"}}, {{"path", "/abs/a.png"}}},
        {"read_text", {{"path", "~/a.png"}}, {{"path", "~/a.png"}}},
        {"read_text", {{"path", "~"}}, {{"path", "~"}}},
        {"capture_window", {{"app", "a"}, {"path", "a.png"}}, {{"app", "a"}, {"path", "a.png"}}},
    };
    for (const Case& c : cases) {
        // Leaves exactly one request to look at, so that index 0 below is the one from this row.
        forwarded.clear();
        call(json{{"name", c.tool}, {"arguments", c.arguments}});
        ASSERT_EQ(forwarded.size(), 1u) << c.tool;
        EXPECT_EQ(forwarded[0].arguments, c.forwarded) << c.tool << " " << c.arguments;
    }

    // Without a working folder a relative path is refused, not guessed; absolute ones still go.
    MCPServer lost{"1", std::nullopt};
    // SetUp opened the fixture's server, not this one, so it needs its own initialize before it
    // accepts a tool call.
    lost.read(R"({"jsonrpc":"2.0","id":0,"method":"initialize"})");
    const MCPMessage refused = lost.read(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_text","arguments":{"path":"notes.png"}}})");
    ASSERT_EQ(refused.kind, MCPMessage::Kind::reply);
    // Unlike a wrong argument type, this refusal is a tool result with isError set. The path is
    // quoted as the client wrote it.
    EXPECT_EQ(json::parse(refused.reply)["result"],
              json::parse(R"({"content":[{"type":"text","text":"zentrope-mcp cannot tell the folder it was started in, so the relative path notes.png names no file. Pass an absolute path."}],"isError":true})"));
    // A missing working folder matters just for relative paths, so the same session still forwards
    // this call.
    EXPECT_EQ(lost.read(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"read_text","arguments":{"path":"/a.png"}}})").kind,
              MCPMessage::Kind::toolCall);
}

TEST_F(MCPServerTest, ToolResults) {
    // Replaces the canned answer and sends a read_text call without arguments, which is accepted,
    // so the response goes through the same path as in a real session. The new answer stays in
    // place until the next one is set.
    const auto result = [this](AgentBridgeResponse response) {
        answer = std::move(response);
        return call(json{{"name", "read_text"}})["result"];
    };
    // An error wins over everything else: the text and the image that came with it are both left
    // out of the content.
    EXPECT_EQ(result(AgentBridgeResponse{"ignored", "AAAA", "Broken."}),
              json::parse(R"({"content":[{"type":"text","text":"Broken."}],"isError":true})"));
    // The text comes before the image, and the image data is passed on unchanged and labelled as
    // PNG.
    EXPECT_EQ(result(AgentBridgeResponse{"Captured", "AAAA", std::nullopt}),
              json::parse(R"({"content":[{"type":"text","text":"Captured"},{"type":"image","data":"AAAA","mimeType":"image/png"}],"isError":false})"));
    EXPECT_EQ(result(AgentBridgeResponse{"", std::nullopt, std::nullopt}),
              json::parse(R"({"content":[{"type":"text","text":"Done."}],"isError":false})"));
    EXPECT_EQ(result(AgentBridgeResponse{std::nullopt, "", std::nullopt})["content"].size(), 1u);
    answer = AgentBridgeResponse{"/tmp/a/b.png", std::nullopt, std::nullopt};
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_text"}})")["result"]["content"][0]["text"],
              "/tmp/a/b.png");
}

TEST(MCPLines, BlankLines) {
    // The last two entries are the UTF-8 forms of the no-break space and the ideographic space.
    // They are several bytes long, so a check that goes byte by byte for spaces and tabs would
    // miss them.
    for (const char* blank : {"", " ", "\t \t", "\xC2\xA0", " \xE3\x80\x80 "}) EXPECT_TRUE(isBlankLine(blank)) << blank;
    // A lone \xC2 is the first byte of a longer sequence that never ends, so it counts as content
    // and not as the start of a space. Spaces in front of other text do not make a line blank.
    for (const char* filled : {"  {}", "x", "\xC2", "\r"}) EXPECT_FALSE(isBlankLine(filled)) << filled;
}

} // namespace
} // namespace zentrope

/*
 * Pins the JSON form of requests and responses and the composed socket paths, without opening a
 * socket. Encoded text is compared character by character, so a change in key order or spacing
 * fails here. Decoding is checked with accepted and refused texts; the wording of the errors is
 * not compared.
 */
#include "AgentBridgeMessage.h"
#include "AgentBridgePaths.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(AgentBridgeRequest, EncodesArgumentsAlwaysAndRoundTrips) {
    // nlohmann::json keeps object keys sorted, so "arguments" comes before "tool" although
    // encoded() sets the tool first.
    EXPECT_EQ((AgentBridgeRequest{"list_windows", {}}.encoded()), R"({"arguments":{},"tool":"list_windows"})");
    const AgentBridgeRequest request{"read_text", {{"path", "/tmp/a b/ü.png"}, {"query", "line\none"}}};
    const std::string encoded = request.encoded();
    // A raw newline would end the message early on the socket, where one line is one message; it
    // has to leave as an escape.
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(AgentBridgeRequest::decode(encoded), request);
}

TEST(AgentBridgeRequest, DecodingTable) {
    struct Case {
        const char* json;
        bool readable;
    };
    // The first two rows show that escaped slashes, outer spaces and unknown keys are accepted.
    // The last row holds the byte 0xff, which cannot occur in UTF-8.
    const Case cases[] = {
        {R"({"tool":"read_text","arguments":{"path":"\/tmp\/x.png"}})", true},
        {R"(  { "arguments" : {}, "tool" : "x", "extra": true }  )", true},
        {R"({"tool":"read_text"})", false},
        {R"({"tool":"capture_window","arguments":{"window_id":42}})", false},
        {R"({"tool":"capture_window","arguments":{"window_id":null}})", false},
        {R"({"tool":"capture_window","arguments":{"a":["x"]}})", false},
        {R"({"tool":5,"arguments":{}})", false},
        {R"({"arguments":{}})", false},
        {R"({"tool":"x","arguments":[]})", false},
        {R"([{"tool":"x","arguments":{}}])", false},
        {"not json", false},
        {"", false},
        {"{\"tool\":\"\xff\",\"arguments\":{}}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentBridgeRequest::decode(c.json).has_value(), c.readable) << c.json;
    EXPECT_EQ(AgentBridgeRequest::decode(cases[0].json)->arguments.at("path"), "/tmp/x.png");
}

TEST(AgentBridgeRequest, RefusesNestingBeyondTheDepthLimit) {
    // The brackets balance and sit under a key that decode ignores, so only the parser's depth
    // limit can refuse this text.
    const std::string deep = R"({"tool":"x","arguments":{},"extra":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
    EXPECT_FALSE(AgentBridgeRequest::decode(deep));
}

TEST(AgentBridgeResponse, EncodesOnlyPresentFields) {
    EXPECT_EQ(AgentBridgeResponse::failure("No.").encoded(), R"({"error":"No."})");
    EXPECT_EQ((AgentBridgeResponse{"t", "AAAA", std::nullopt}.encoded()), R"({"pngBase64":"AAAA","text":"t"})");
    EXPECT_EQ(AgentBridgeResponse{}.encoded(), "{}");
}

TEST(AgentBridgeResponse, DecodingTable) {
    // The null text must equal an absent one, which the comparison of whole structs checks.
    EXPECT_EQ(AgentBridgeResponse::decode(R"({"text":null,"error":"e"})"),
              (AgentBridgeResponse{std::nullopt, std::nullopt, "e"}));
    EXPECT_EQ(AgentBridgeResponse::decode("{}"), AgentBridgeResponse{});
    EXPECT_EQ(AgentBridgeResponse::decode(R"({"text":"a\nb","other":1})")->text, "a\nb");
    EXPECT_FALSE(AgentBridgeResponse::decode(R"({"text":1})"));
    EXPECT_FALSE(AgentBridgeResponse::decode(""));
    EXPECT_FALSE(AgentBridgeResponse::decode("[]"));
}

TEST(AgentBridgePaths, SocketLivesInTheDataFolderOfTheHome) {
    EXPECT_EQ(AgentBridgePaths::socketPath("com.zentrope.app", "/home/ada"),
              "/home/ada/.local/share/com.zentrope.app/agent.sock");
    // A trailing slash of the home is dropped. The home "/" shrinks to nothing, and the result
    // still starts with a single slash.
    EXPECT_EQ(AgentBridgePaths::directory("com.zentrope.app.dev", "/home/ada/"), "/home/ada/.local/share/com.zentrope.app.dev");
    EXPECT_EQ(AgentBridgePaths::directory("com.zentrope.app", "/"), "/.local/share/com.zentrope.app");
}

} // namespace
} // namespace zentrope

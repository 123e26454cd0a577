/*
 * Runs QtHttpTransport against a local HTTPS server in the same process and thread, so both sides
 * advance only while a test waits in the Qt event loop. Most cases set the server's answer, post
 * through a helper that waits, then check the result and what the server recorded. The transport
 * is given the server's own certificate to trust, except where distrust is the point.
 */
#include "LocalHttpsServer.h"
#include "QtHttpTransport.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope::platform;

namespace {

// An empty optional means that the completion never ran, which differs from a result holding a
// failure; tests therefore check the outer value first. The returned call is dropped at once,
// which does not cancel the request.
std::optional<HttpResult> postAndWait(QtHttpTransport& transport, const HttpRequest& request) {
    std::optional<HttpResult> result;
    transport.post(request, [&](HttpResult answer) { result = std::move(answer); });
    QTest::qWaitFor([&] { return result.has_value(); }, 20'000);
    return result;
}

// Time-out and size limit keep their defaults.
HttpRequest jsonRequest(const QUrl& url) {
    return {url, R"({"a":1})", {{"Content-Type", "application/json"}}};
}

} // namespace

TEST(QtHttpTransport, PostsToTheTrustedServerAndHandsBackStatusAndBody) {
    zentrope::testing::LocalHttpsServer server;
    ASSERT_TRUE(server.isReady());
    // An error status shows that the transport passes on any HTTP answer as a response, not as a
    // failure.
    server.status = 429;
    server.body = R"({"ok":false})";
    QtHttpTransport transport(server.clientConfiguration());

    const auto result = postAndWait(transport, jsonRequest(server.url("/bug-report")));
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ((*result)->status, 429);
    EXPECT_EQ((*result)->body, R"({"ok":false})");
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "POST");
    EXPECT_EQ(server.requests[0].path, "/bug-report");
    EXPECT_EQ(server.requests[0].headers["content-type"], "application/json");
    EXPECT_EQ(server.requests[0].body, R"({"a":1})");
}

// An endless reply once grew to 5.5 GB and was then handed back as "200, empty body".
TEST(QtHttpTransport, AnAnswerLongerThanAllowedIsAFailure) {
    zentrope::testing::LocalHttpsServer server;
    ASSERT_TRUE(server.isReady());
    QtHttpTransport transport(server.clientConfiguration());
    HttpRequest request = jsonRequest(server.url("/bug-report"));
    request.maximumResponseBytes = 64 * 1024;

    // Exactly 65536 bytes, the longest answer still accepted; the next one, eight times as long,
    // must fail.
    server.body = QByteArray(request.maximumResponseBytes, 'x');
    auto result = postAndWait(transport, request);
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ((*result)->body.size(), request.maximumResponseBytes);

    server.body = QByteArray(8 * request.maximumResponseBytes, 'x');
    result = postAndWait(transport, request);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().reason, "The answer is longer than 65536 bytes.");
}

TEST(QtHttpTransport, ARedirectIsHandedBackAndNeverFollowedAndNoCookieIsKept) {
    zentrope::testing::LocalHttpsServer server;
    ASSERT_TRUE(server.isReady());
    server.status = 302;
    // The server inserts these lines as they are, so each needs its own line ending.
    server.extraHeaders = "Location: " + server.url("/elsewhere").toEncoded() + "\r\nSet-Cookie: id=1\r\n";
    QtHttpTransport transport(server.clientConfiguration());

    auto result = postAndWait(transport, jsonRequest(server.url("/bug-report")));
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ((*result)->status, 302);
    server.status = 200;
    server.extraHeaders.clear();
    // Goes to the same host and path, where a kept cookie would be sent back.
    result = postAndWait(transport, jsonRequest(server.url("/bug-report")));
    // Asserted, not just expected, because the next lines index the second request.
    ASSERT_EQ(server.requests.size(), 2u); // the redirect target was never asked
    EXPECT_EQ(server.requests[1].path, "/bug-report");
    EXPECT_EQ(server.requests[1].headers.count("cookie"), 0u);
}

TEST(QtHttpTransport, AnUntrustedCertificateOrAClosedPortIsAFailure) {
    zentrope::testing::LocalHttpsServer server;
    ASSERT_TRUE(server.isReady());
    QtHttpTransport untrusting; // the system's authorities only
    auto result = postAndWait(untrusting, jsonRequest(server.url()));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_value());
    // The client rejects the certificate during the handshake, before it sends any HTTP.
    EXPECT_TRUE(server.requests.empty());

    // Listening on port 0 obtains a free port from the system; closing it again leaves a port
    // where nothing listens.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    QtHttpTransport transport(server.clientConfiguration());
    result = postAndWait(transport, jsonRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_value());
}

TEST(QtHttpTransport, ACancelledCallNeverCompletes) {
    zentrope::testing::LocalHttpsServer server;
    ASSERT_TRUE(server.isReady());
    server.answers = false;
    QtHttpTransport transport(server.clientConfiguration());
    bool completed = false;
    auto call = transport.post(jsonRequest(server.url()), [&](HttpResult) { completed = true; });
    // Waiting until the server has recorded the request makes sure that cancel() hits one in
    // flight, since the server holds back its answer.
    QTest::qWaitFor([&] { return !server.requests.empty(); }, 20'000);
    call->cancel();
    // Gives a completion that wrongly survived the time to show up.
    QTest::qWait(100);
    EXPECT_FALSE(completed);
}

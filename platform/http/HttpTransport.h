#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace zentrope::platform {

// One HTTPS POST and what came back. Redirects are answered, never followed; nothing is
// cached, no cookie is kept and no credentials are offered.
struct HttpRequest {
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds timeout{60'000};
    // A longer answer is a failure: a server that never stops sending must not fill memory.
    qint64 maximumResponseBytes = 4 * 1024 * 1024;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// Why no response arrived: no connection, a TLS failure, the time-out, an answer longer than
// the request allows, or a cancellation.
struct HttpFailure {
    QString reason;
};

using HttpResult = std::expected<HttpResponse, HttpFailure>;

// A request in flight; cancelling it means its completion is never called.
class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual void cancel() = 0;
};

// Sends requests from the thread that calls post(); that thread must run an event loop, and
// the completion is called on it. One transport is used from one thread only.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual std::shared_ptr<HttpCall> post(const HttpRequest& request,
                                           std::function<void(HttpResult)> completion) = 0;
};

} // namespace zentrope::platform

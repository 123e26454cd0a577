#pragma once

#include "BugReport.h"
#include "HttpTransport.h"

#include <QVariantMap>

#include <expected>
#include <functional>
#include <memory>

namespace zentrope {

// Sends one report as JSON to the bug-report service at "/bug-report" of the configured service
// address, and maps the answer to success or one of four failures. No request is retried.
class BugReportClient {
public:
    enum class Failure { notConfigured, rejected, rateLimited, unavailable };
    using Result = std::expected<void, Failure>;

    BugReportClient(std::optional<QUrl> endpoint, std::shared_ptr<platform::HttpTransport> transport);

    // "/bug-report" on the https service address of the bundle information; none without one.
    static std::optional<QUrl> configuredEndpoint(const QVariantMap& info);
    // The compact JSON of a report; absent extras are left out, never null.
    static QByteArray body(const BugReport& report);
    // The localised text shown for a failure; it points to e-mail only when the build has a
    // support address to write to.
    static QString message(Failure failure, bool offersEmail = true);
    // What the service's answer means.
    static Result interpret(const platform::HttpResult& answer);

    const std::optional<QUrl>& endpoint() const { return endpoint_; }

    // Posts the report; the completion runs on the calling thread (at once when not configured).
    // Cancelling the returned call drops the completion.
    std::shared_ptr<platform::HttpCall> send(const BugReport& report, std::function<void(Result)> completion) const;

private:
    std::optional<QUrl> endpoint_;
    std::shared_ptr<platform::HttpTransport> transport_;
};

} // namespace zentrope

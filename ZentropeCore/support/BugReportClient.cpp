/*
 * Turns a report into a JSON POST and the HTTP answer into success or a failure the window can
 * show. The send function builds the request from body, hands it to the transport, and passes the
 * answer through interpret to the completion; message later gives the words for a failure. The
 * client holds just the endpoint and the transport, and without either of them nothing is posted.
 */
#include "BugReportClient.h"

#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zentrope {

BugReportClient::BugReportClient(std::optional<QUrl> endpoint, std::shared_ptr<platform::HttpTransport> transport)
    : endpoint_(std::move(endpoint)), transport_(std::move(transport)) {}

// The address must pass the https check before the report path is derived from it, so a missing or
// refused address leaves the client unconfigured.
std::optional<QUrl> BugReportClient::configuredEndpoint(const QVariantMap& info) {
    const std::optional<QUrl> base = ZentropeConfiguration::httpsURL(ZentropeConfiguration::serviceURLInfoKey, info);
    if (!base) return std::nullopt;
    return ZentropeConfiguration::bugReportURL(*base);
}

QByteArray BugReportClient::body(const BugReport& report) {
    QJsonObject object{{"id", report.id}, {"description", report.details}};
    if (report.email) object.insert("email", *report.email);
    if (report.appVersion) object.insert("app_version", *report.appVersion);
    if (report.diagnostics) object.insert("diagnostics", *report.diagnostics);
    if (report.translateDetails) object.insert("translate_details", *report.translateDetails);
    if (report.attachment) {
        // JSON carries text, so the bytes go as Base64, which grows them by a third: an attachment
        // of 4,000,000 bytes becomes 5,333,336 characters.
        object.insert("attachment", QJsonObject{{"content_type", report.attachment->contentType},
                                                {"data", QString::fromLatin1(report.attachment->data.toBase64())}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString BugReportClient::message(Failure failure, bool offersEmail) {
    switch (failure) {
    case Failure::notConfigured:
        return offersEmail ? L("This build of Zentrope cannot send reports. Email support instead.")
                           : L("This build of Zentrope cannot send reports.");
    case Failure::rejected:
        return offersEmail
                   ? L("The report was not accepted. Check what you entered, then try again or email support instead.")
                   : L("The report was not accepted. Check what you entered, then try again.");
    // This text is the same with or without a support address, since waiting is the remedy.
    case Failure::rateLimited: return L("Too many reports were sent from this network. Wait a minute, then try again.");
    // Leaves the switch for the general text below.
    case Failure::unavailable: break;
    }
    return offersEmail
               ? L("The report could not be sent. Check your connection, then try again or email support instead.")
               : L("The report could not be sent. Check your connection, then try again.");
}

BugReportClient::Result BugReportClient::interpret(const platform::HttpResult& answer) {
    // No value means the transport got no HTTP answer to judge.
    if (!answer) return std::unexpected(Failure::unavailable);
    switch (answer->status) {
    case 200: {
        // Status 200 alone is not success: the body must be an object whose "ok" is the boolean
        // true. Invalid JSON gives a null document with an empty object, so it ends as
        // unavailable, as does {"ok":1}.
        const QJsonDocument document = QJsonDocument::fromJson(answer->body);
        const QJsonValue ok = document.object().value("ok");
        if (document.isObject() && ok.isBool() && ok.toBool()) return {};
        return std::unexpected(Failure::unavailable);
    }
    case 400:
    case 413:
    case 415: return std::unexpected(Failure::rejected);
    case 429: return std::unexpected(Failure::rateLimited);
    default: return std::unexpected(Failure::unavailable);
    }
}

std::shared_ptr<platform::HttpCall> BugReportClient::send(const BugReport& report,
                                                          std::function<void(Result)> completion) const {
    // Here the completion runs before this function returns, so callers must have their state
    // ready before calling. The null result means there is no call to cancel.
    if (!endpoint_ || !transport_) {
        completion(std::unexpected(Failure::notConfigured));
        return nullptr;
    }
    platform::HttpRequest request{*endpoint_, body(report), {{"Content-Type", "application/json"}}};
    // The callback captures the completion but not this client, and interpret is static, so a
    // pending answer does not depend on the client's lifetime.
    return transport_->post(request, [completion = std::move(completion)](platform::HttpResult answer) {
        completion(interpret(answer));
    });
}

} // namespace zentrope

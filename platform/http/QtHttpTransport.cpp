/*
 * Sends POST requests through a lazily made QNetworkAccessManager and turns each reply into an
 * HttpResult. post() configures the request, starts it and connects two handlers: one gives up on
 * an answer that grows too long, the other reports the end. Ways of ending early disconnect the
 * reply before aborting it, because abort() emits finished and would otherwise run the completion.
 */
#include "QtHttpTransport.h"

#include <QNetworkAccessManager>
#include <QAuthenticator>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace zentrope::platform {

namespace {

// Takes no cookie from any answer and offers none.
class ForgetfulCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

class QtHttpCall final : public HttpCall {
public:
    // The QPointer turns null once the reply is deleted, so cancelling a call long finished does
    // nothing.
    explicit QtHttpCall(QNetworkReply* reply) : reply_(reply) {}
    void cancel() override {
        if (!reply_) return;
        QNetworkReply* reply = reply_;
        reply_.clear();
        // With the finished handler gone, nothing else would delete the reply, hence the
        // deleteLater() below.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }

private:
    QPointer<QNetworkReply> reply_;
};

} // namespace

QtHttpTransport::QtHttpTransport(std::optional<QSslConfiguration> ssl) : ssl_(std::move(ssl)) {}

// Defined here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// complete type to delete it.
QtHttpTransport::~QtHttpTransport() = default;

QNetworkAccessManager& QtHttpTransport::manager() {
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        // The manager takes ownership of the jar.
        manager_->setCookieJar(new ForgetfulCookieJar(manager_.get()));
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // An authentication request stays unanswered, so the request fails instead of
        // offering any stored or typed credentials.
        QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired, manager_.get(),
                         [](QNetworkReply*, QAuthenticator*) {});
        QObject::connect(manager_.get(), &QNetworkAccessManager::proxyAuthenticationRequired, manager_.get(),
                         [](const QNetworkProxy&, QAuthenticator*) {});
    }
    return *manager_;
}

std::shared_ptr<HttpCall> QtHttpTransport::post(const HttpRequest& request,
                                                std::function<void(HttpResult)> completion) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Qt measures inactivity in milliseconds, starting anew when bytes move, so a slow but steady
    // answer may take longer than this in total. Zero means no time-out.
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    if (ssl_) {
        // Only the certificate authorities are taken from ssl_; a VerifyNone set there has no
        // effect.
        QSslConfiguration configuration = networkRequest.sslConfiguration();
        configuration.setCaCertificates(ssl_->caCertificates());
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        networkRequest.setSslConfiguration(configuration);
    }

    QNetworkReply* reply = manager().post(networkRequest, request.body);
    // Qt keeps no more than this unread; one byte more than allowed tells the answer is too long.
    const qint64 limit = request.maximumResponseBytes;
    reply->setReadBufferSize(limit + 1);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, completion] {
        // Nothing is read before the end, so this counts the whole body so far. With a limit of
        // 65536, 65536 bytes pass and 65537 fail.
        if (reply->bytesAvailable() <= limit) return;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
        completion(std::unexpected(HttpFailure{QStringLiteral("The answer is longer than %1 bytes.").arg(limit)}));
    });
    // The completion may be moved here only because the handler above already holds its own copy;
    // swapping the two connections would leave that one empty.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            // An HTTP answer, whatever its status: the caller judges it.
            completion(HttpResponse{status.toInt(), reply->readAll()});
            return;
        }
        // No status means that no HTTP answer arrived, such as after a refused connection or a
        // failed TLS handshake.
        completion(std::unexpected(HttpFailure{reply->errorString()}));
    });
    // The call merely observes the reply; dropping it does not cancel the request.
    return std::make_shared<QtHttpCall>(reply);
}

} // namespace zentrope::platform

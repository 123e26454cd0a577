#pragma once

#include "HttpTransport.h"

#include <QSslConfiguration>

#include <optional>

class QNetworkAccessManager;

namespace zentrope::platform {

// HttpTransport over QNetworkAccessManager. The manager is made on the first post, on the
// posting thread. TLS peers are always verified; a given configuration only replaces the
// trusted certificates (tests trust their own certificate authority this way).
class QtHttpTransport final : public HttpTransport {
public:
    explicit QtHttpTransport(std::optional<QSslConfiguration> ssl = std::nullopt);
    ~QtHttpTransport() override;

    std::shared_ptr<HttpCall> post(const HttpRequest& request, std::function<void(HttpResult)> completion) override;

private:
    QNetworkAccessManager& manager();

    std::optional<QSslConfiguration> ssl_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace zentrope::platform

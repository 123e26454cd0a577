#pragma once

// A small HTTPS server on 127.0.0.1 for tests: a key and a self-signed certificate are made
// by `openssl req` when it starts, every request is recorded, and each is answered with the
// status and body the test set. Only what the tests send is understood: one request per
// connection, a Content-Length body.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <vector>

namespace zentrope::testing {

class LocalHttpsServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LocalHttpsServer() {
        const QString key = directory_.filePath("key.pem");
        const QString certificate = directory_.filePath("certificate.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                  certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(60'000);
        QFile keyFile(key), certificateFile(certificate);
        keyFile.open(QIODevice::ReadOnly);
        certificateFile.open(QIODevice::ReadOnly);
        certificate_ = QSslCertificate(certificateFile.readAll());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate_);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] { accept(); });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool isReady() const { return !certificate_.isNull() && server_.isListening(); }
    // The address of a path on this server.
    QUrl url(const QString& path = "/") const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    // Trusts only this server's certificate.
    QSslConfiguration clientConfiguration() const {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({certificate_});
        return configuration;
    }

    // What the next requests are answered with.
    int status = 200;
    QByteArray body = R"({"ok":true})";
    QByteArray extraHeaders; // raw header lines, each ending in \r\n
    // When false, requests are recorded but never answered.
    bool answers = true;

    std::vector<Request> requests;

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
                }
                const qsizetype length = request.headers["content-length"].toLongLong();
                if (buffer->size() - end - 4 < length) return;
                request.body = buffer->mid(end + 4, length);
                buffer->clear();
                requests.push_back(request);
                if (!answers) return;
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n" +
                                   "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                   QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
                socket->write(reply);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTemporaryDir directory_;
    QSslCertificate certificate_;
    QSslServer server_;
};

} // namespace zentrope::testing

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace zentrope {

// An image of the capture sent with a report: PNG when small enough, else JPEG on white.
struct BugReportAttachment {
    static constexpr qsizetype sizeLimit = 4'000'000; // bytes, not MiB

    QString contentType; // "image/png" or "image/jpeg"
    QByteArray data;

    // The PNG bytes when given and within the limit; else the image flattened on white as JPEG
    // at quality 90 when that fits; else none.
    static std::optional<BugReportAttachment> make(const QImage& image, const std::optional<QByteArray>& png,
                                                   qsizetype limit = sizeLimit);

    friend bool operator==(const BugReportAttachment&, const BugReportAttachment&) = default;
};

// One report as the person wrote it, with the extras they chose to send.
struct BugReport {
    static constexpr qsizetype detailsLimit = 5000; // characters

    QString id = newIdentifier();
    QString details;
    std::optional<QString> email;
    std::optional<QString> diagnostics;
    std::optional<BugReportAttachment> attachment;
    std::optional<QString> appVersion;
    std::optional<QString> translateDetails;

    // "ZT-" and the first eight characters of the id, upper-cased: what the person quotes.
    QString reference() const;

    // A new random UUID in lower case.
    static QString newIdentifier();
    // At most 254 characters of the form local@domain.tld without spaces or angle brackets.
    static bool isValidEmail(const QString& text);
    // The mailto: address of an e-mail to support with the report's text; none when this build
    // names no support address.
    static std::optional<QUrl> supportMailURL(const QString& details, const std::optional<QString>& diagnostics,
                                              const std::optional<QString>& translateDetails,
                                              const std::optional<QString>& supportAddress);
};

} // namespace zentrope

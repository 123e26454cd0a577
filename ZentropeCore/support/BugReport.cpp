/*
 * Prepares the parts of a bug report that need no network or window: the attachment bytes, the
 * identifier and its short reference, the e-mail check, and a mailto: address as the other way to
 * reach support. The functions share no state and work from their arguments or from the report's
 * own id. Failure is an empty optional, never an exception thrown here, so callers must test the
 * result before use.
 */
#include "BugReport.h"

#include "SavedImageEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUuid>

namespace zentrope {

std::optional<BugReportAttachment> BugReportAttachment::make(const QImage& image, const std::optional<QByteArray>& png,
                                                             qsizetype limit) {
    // The limit is inclusive and counts raw bytes. A PNG that fits is returned as it stands, so
    // the image is not encoded again.
    if (png && png->size() <= limit) return BugReportAttachment{QStringLiteral("image/png"), *png};
    const std::optional<QImage> flattened = SavedImageEncoder::flattenedOnWhite(image);
    if (!flattened) return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    // The size can be checked only after encoding, so an oversized JPEG is built in full and then
    // dropped. No lower quality is tried.
    if (!writer.write(flattened->convertToFormat(QImage::Format_RGB888)) || jpeg.size() > limit) return std::nullopt;
    return BugReportAttachment{QStringLiteral("image/jpeg"), jpeg};
}

// An id starting "3f2a91bc-" gives "ZT-3F2A91BC"; the first hyphen of a UUID comes after those
// eight characters.
QString BugReport::reference() const { return QStringLiteral("ZT-") + id.left(8).toUpper(); }

QString BugReport::newIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

bool BugReport::isValidEmail(const QString& text) {
    if (text.size() > 254) return false;
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@<>]+@[^\s@<>]+\.[^\s@<>]+$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

namespace {

// Every character but letters and digits of any script and "-._~" as percent-escaped UTF-8.
QString percentEncoded(const QString& text) {
    QString result;
    for (const QChar* it = text.constBegin(); it != text.constEnd(); ++it) {
        // Characters beyond U+FFFF take two UTF-16 units. They are joined here so that the letter
        // test and the UTF-8 conversion see one whole character.
        const char32_t code = (it->isHighSurrogate() && it + 1 != text.constEnd() && (it + 1)->isLowSurrogate())
                                  ? QChar::surrogateToUcs4(*it, *(it + 1))
                                  : it->unicode();
        const qsizetype units = code > 0xFFFF ? 2 : 1;
        const QString character(it, units);
        if (QChar::isLetterOrNumber(code) || character == u"-" || character == u"." || character == u"_" ||
            character == u"~") {
            result += character;
        } else {
            // A newline is byte 10, hex "a", padded and upper-cased to "%0A"; without the padding
            // the escape would be malformed. An ampersand becomes "%26", so it cannot end the body
            // field early.
            for (const char byte : character.toUtf8())
                result += u'%' + QString::number(static_cast<unsigned char>(byte), 16).rightJustified(2, u'0').toUpper();
        }
        // Skips the second half of a pair; the loop's own step covers the first unit.
        it += units - 1;
    }
    return result;
}

} // namespace

std::optional<QUrl> BugReport::supportMailURL(const QString& details, const std::optional<QString>& diagnostics,
                                              const std::optional<QString>& translateDetails,
                                              const std::optional<QString>& supportAddress) {
    if (!supportAddress || supportAddress->isEmpty()) return std::nullopt;
    // The cut applies to the details alone; the diagnostics and Translate details follow whole,
    // each after a blank line.
    QString body = details.left(detailsLimit);
    if (diagnostics) body += QStringLiteral("\n\n") + *diagnostics;
    if (translateDetails) body += QStringLiteral("\n\n") + *translateDetails;
    const QString text = QStringLiteral("mailto:") + *supportAddress + QStringLiteral("?subject=") +
                         percentEncoded(QStringLiteral("Zentrope bug report")) + QStringLiteral("&body=") +
                         percentEncoded(body);
    const QUrl url(text);
    if (!url.isValid()) return std::nullopt;
    return url;
}

} // namespace zentrope

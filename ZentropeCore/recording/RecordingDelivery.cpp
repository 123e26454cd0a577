/*
 * Turns a reviewed recording into what leaves the window: a kept range, a trimmed file, clipboard
 * items or a saved copy. Failures come back as text ready to show. Saving goes from
 * copyReplacing() through stagingPath() to replace(), so the bytes are written in full to a
 * neighbouring file before a rename puts them at the destination.
 */
#include "RecordingDelivery.h"

#include "RecordingGIFExporter.h"
#include "VideoTrimming.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zentrope::RecordingDelivery {

// Start is settled first because it is the lower bound for end, so the range never runs backwards:
// points 5 and 3 in a 10 s clip give 5 to 5. NaN and infinite points count as missing.
KeptRange keptRange(std::optional<double> reverseEnd, std::optional<double> forwardEnd, double duration) {
    const auto numeric = [](const std::optional<double>& value) { return value && std::isfinite(*value); };
    KeptRange range;
    range.start = numeric(reverseEnd) ? std::min(std::max(*reverseEnd, 0.0), duration) : 0;
    range.end = numeric(forwardEnd) ? std::min(std::max(*forwardEnd, range.start), duration) : duration;
    return range;
}

bool isTrimmed(const KeptRange& range, double duration) {
    return range.start > trimTolerance || range.end < duration - trimTolerance;
}

std::expected<void, QString> exportTrimmedCopy(const QString& source, const KeptRange& range, const QString& destination) {
    const auto trimmed = platform::trimPassthrough(source, range.start, range.end, destination);
    if (trimmed) return {};
    // The GIF exporter's wording is reused so that an unreadable recording reads the same in both
    // exports.
    if (trimmed.error().kind == platform::VideoError::Kind::unreadable)
        return std::unexpected(RecordingGIFExporter::ExportError(RecordingGIFExporter::ExportError::Kind::unreadable)
                                   .localizedDescription());
    return std::unexpected(trimmed.error().detail.isEmpty() ? L("The disk may be full.") : trimmed.error().detail);
}

platform::ClipboardItem videoPasteboardItem(const QString& path) {
    platform::ClipboardItem item;
    // URI lists end each line with CRLF, and the URL is percent-encoded, so a space becomes %20.
    item.set(platform::ClipboardType::uriList, QUrl::fromLocalFile(path).toEncoded() + "\r\n");
    item.set(platform::ClipboardType::plainText, path.toUtf8());
    return item;
}

std::optional<platform::ClipboardItem> gifPasteboardItem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read can fail after a successful open; without this check a partial GIF would be offered.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    platform::ClipboardItem item;
    item.set(platform::ClipboardType::uriList, QUrl::fromLocalFile(path).toEncoded() + "\r\n");
    item.set(platform::ClipboardType::gif, bytes);
    return item;
}

QString stagingPath(const QString& destination) {
    const QFileInfo info(destination);
    // For kept.mp4 this gives a hidden name such as .kept.mp4.1a2b3c4d.part; the random part keeps
    // two saves from sharing a file.
    return info.dir().filePath(QStringLiteral(".%1.%2.part")
                                   .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
}

bool isSameFile(const QString& first, const QString& second) {
    const QFileInfo a(first), b(second);
    // Canonical paths see through symbolic links. Both files must exist, as a missing one has an
    // empty canonical path and two missing files would compare equal.
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

std::expected<void, QString> replace(const QString& destination, const QString& staged) {
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(destination).constData()) == 0) return {};
    // The reason is read before the removal, which may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(staged);
    return std::unexpected(reason);
}

std::expected<void, QString> copyReplacing(const QString& source, const QString& destination) {
    if (isSameFile(source, destination)) return {};
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) return std::unexpected(input.errorString());
    const QString staged = stagingPath(destination);
    QFile output(staged);
    // NewOnly refuses to open a file that already exists, so a name clash ends in an error and
    // overwrites nothing.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::unexpected(output.errorString());
    QByteArray buffer;
    while (!input.atEnd()) {
        buffer = input.read(1 << 20);
        if (buffer.isEmpty() && input.error() != QFileDevice::NoError) break;
        if (output.write(buffer) != buffer.size()) break;
    }
    // The size comparison catches a copy that stopped short without either file reporting an
    // error.
    const bool complete = input.error() == QFileDevice::NoError && output.error() == QFileDevice::NoError &&
                          output.flush() && output.size() == input.size();
    // Taken before close(), which can clear the error text.
    const QString reason = output.error() != QFileDevice::NoError ? output.errorString() : input.errorString();
    output.close();
    if (!complete || output.error() != QFileDevice::NoError) {
        QFile::remove(staged);
        return std::unexpected(reason);
    }
    return replace(destination, staged);
}

} // namespace zentrope::RecordingDelivery

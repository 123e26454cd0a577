#include "CaptureWorkflowFileName.h"

#include "CaptureWorkflowAction.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace zentrope::CaptureWorkflowFileName {

namespace {

bool isSpace(char32_t c) { return QChar::isSpace(c); }

QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start].unicode())) ++start;
    while (end > start && isSpace(text[end - 1].unicode())) --end;
    return text.mid(start, end - start);
}

bool replaced(char32_t c) {
    return c == U'/' || c == U':' || c == U'\\' || QChar::category(c) == QChar::Other_Control || c == 0x2028 ||
           c == 0x2029 || c == 0x85;
}

QString graphemePrefix(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1) ++seen;
    return seen < count ? text : text.left(finder.position());
}

QString renderOnce(const QString& fileNameTemplate, const QDateTime& date, CaptureWorkflowMode mode,
                   std::int64_t counter, const QTimeZone& timeZone) {
    QString name = CaptureFileNameTemplate::dated(CaptureFileNameTemplate::spoken(fileNameTemplate), date, timeZone);
    name.replace(QStringLiteral("{mode}"), CaptureWorkflowModes::title(mode));
    name.replace(QStringLiteral("{counter}"), QString::asprintf("%03lld", (long long)std::max<std::int64_t>(counter, 0)));
    return sanitised(name);
}

} // namespace

QString render(const QString& fileNameTemplate, const QDateTime& date, CaptureWorkflowMode mode, std::int64_t counter,
               const QTimeZone& timeZone) {
    const QString name = renderOnce(fileNameTemplate, date, mode, counter, timeZone);
    if (!name.isEmpty()) return name;
    return renderOnce(CaptureWorkflowAction::defaultFileNameTemplate, date, mode, counter, timeZone);
}

QString sanitised(const QString& text) {
    QString cleaned;
    for (char32_t c : text.toUcs4()) {
        if (replaced(c))
            cleaned += QLatin1Char('-');
        else
            cleaned += QString::fromUcs4(&c, 1);
    }
    cleaned = trimmed(cleaned);
    while (cleaned.startsWith(QLatin1Char('.'))) cleaned.remove(0, 1);
    return trimmed(graphemePrefix(cleaned, maximumLength));
}

QString uniqueURL(const QString& folder, const QString& name, const QString& fileExtension) {
    const auto path = [&](const QString& base) { return folder + QLatin1Char('/') + base + QLatin1Char('.') + fileExtension; };
    if (!QFileInfo::exists(path(name))) return path(name);
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = path(name + QLatin1Char(' ') + QString::number(n));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    return path(name + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

} // namespace zentrope::CaptureWorkflowFileName

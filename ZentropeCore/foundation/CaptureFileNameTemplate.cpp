/*
 * Converts the file name template between its stored English form, the form shown to the user and
 * the finished name.
 */
#include "CaptureFileNameTemplate.h"

#include "ZentropeLocalisation.h"

#include <QLocale>

namespace zentrope::CaptureFileNameTemplate {

QString spoken(const QString& fileNameTemplate, const std::optional<QString>& language) {
    if (fileNameTemplate != standard) return fileNameTemplate;
    const QString localised = ZentropeLocalisation::string(standard, language);
    // A translation that lost a token would drop the date or time from the names, so English is
    // used instead.
    const bool keepsTokens = localised.contains(QStringLiteral("{date}")) && localised.contains(QStringLiteral("{time}"));
    return keepsTokens ? localised : standard;
}

// Only the interface language's spoken form maps back; other text is kept as typed.
QString stored(const QString& shown) { return shown == spoken(standard) ? standard : shown; }

QString dated(const QString& fileNameTemplate, const QDateTime& date, const QTimeZone& timeZone) {
    const QDateTime local = date.toTimeZone(timeZone);
    // The C locale keeps the digits the same in every interface language: 14:07:09 becomes
    // 14.07.09.
    const QLocale posix = QLocale::c();
    QString name = fileNameTemplate;
    name.replace(QStringLiteral("{date}"), posix.toString(local.date(), QStringLiteral("yyyy-MM-dd")));
    name.replace(QStringLiteral("{time}"), posix.toString(local.time(), QStringLiteral("HH.mm.ss")));
    return name;
}

} // namespace zentrope::CaptureFileNameTemplate

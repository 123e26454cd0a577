#pragma once

// The one template of the names Zentrope gives the files it makes (a workflow's save, a
// screenshot handed to another program over D-Bus). It is stored in English so that a name
// made from it follows the interface language, which it speaks ("Zentrope {date} um {time}").

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace zentrope::CaptureFileNameTemplate {

inline const QString standard = QStringLiteral("Zentrope {date} at {time}");

// The standard template in the language (the interface language when none), its tokens kept;
// any other template as it is.
QString spoken(const QString& fileNameTemplate, const std::optional<QString>& language = std::nullopt);
// What a field that shows spoken() stores: the standard template for its spoken form.
QString stored(const QString& shown);
// The template with {date} and {time} filled in from the date in that time zone.
QString dated(const QString& fileNameTemplate, const QDateTime& date, const QTimeZone& timeZone);

} // namespace zentrope::CaptureFileNameTemplate

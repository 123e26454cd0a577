#pragma once

#include "CaptureWorkflowMode.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>

namespace zentrope::CaptureWorkflowFileName {

inline constexpr int maximumLength = 200;

// The template with {date}, {time}, {mode} and {counter} filled in and cleaned for the disk;
// the default template when that leaves nothing.
QString render(const QString& fileNameTemplate, const QDateTime& date, CaptureWorkflowMode mode, std::int64_t counter,
               const QTimeZone& timeZone = QTimeZone::systemTimeZone());
// Slashes, colons, backslashes and control characters become "-", leading dots go, and the
// name is cut to 200 characters. May be empty.
QString sanitised(const QString& text);
// The path of the first name not taken in the folder: the name, then "name 2" … "name 999",
// then the name with a random UUID.
QString uniqueURL(const QString& folder, const QString& name, const QString& fileExtension);

} // namespace zentrope::CaptureWorkflowFileName

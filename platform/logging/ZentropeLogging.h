#pragma once

// Logging categories are named "<bundle identifier>.<area>", for example
// "com.zentrope.app.translate". Lines go to standard error (the journal collects them when
// Zentrope runs in a desktop session). Never log secrets, card numbers or captured text.
//
//   ZENTROPE_LOGGING_CATEGORY(lcCapture, "capture")    // in one .cpp file
//   qCWarning(lcCapture).noquote() << "Capture failed: " + message;

#include <QLoggingCategory>

#define ZENTROPE_LOGGING_CATEGORY(name, area) Q_LOGGING_CATEGORY(name, ZENTROPE_BUNDLE_ID "." area)
#define ZENTROPE_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)

namespace zentrope::platform {

// Sets the line format ("<category>: <message>") once at start-up.
void installLogFormat();

} // namespace zentrope::platform

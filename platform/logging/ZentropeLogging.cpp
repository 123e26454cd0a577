/*
 * Starts each log line with its category and marks warnings and errors.
 */
#include "ZentropeLogging.h"

namespace zentrope::platform {

void installLogFormat() {
    qSetMessagePattern(QStringLiteral("%{category}: %{if-warning}warning: %{endif}%{if-critical}error: %{endif}%{message}"));
}

} // namespace zentrope::platform

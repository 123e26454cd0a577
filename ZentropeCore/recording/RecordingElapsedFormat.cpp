/*
 * Formats a recording's running time, dropping fractions of a second.
 */
#include "RecordingElapsedFormat.h"

#include <cmath>

namespace zentrope::RecordingElapsedFormat {

QString string(double seconds) {
    // Negative, NaN and infinite values become 0:00; 3599.9 gives 59:59.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? (long long)std::trunc(seconds) : 0;
    const QChar zero('0');
    if (whole < 3600) return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(whole / 3600).arg(whole / 60 % 60, 2, 10, zero).arg(whole % 60, 2, 10, zero);
}

} // namespace zentrope::RecordingElapsedFormat

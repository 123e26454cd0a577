#include "RecordingLogging.h"

namespace zentrope {
// Debug lines (the indicator's ticks) are off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(recordingLog, ZENTROPE_BUNDLE_ID ".recording", QtInfoMsg)
}

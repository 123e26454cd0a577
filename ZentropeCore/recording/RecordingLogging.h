/*
 * Declares the logging category for the recording code, defined in RecordingLogging.cpp.
 */
#pragma once

#include "ZentropeLogging.h"

namespace zentrope {
ZENTROPE_DECLARE_LOGGING_CATEGORY(recordingLog)
}

#pragma once

#include "RecordingIndicator.h"
#include "ScreenRecorder.h"

#include <memory>

namespace zentrope {

// One running recording: its recorder and its indicator. It exists exactly while the
// recording runs for the person; taking it away is what ends it for the interface.
struct ScreenRecordingSession {
    std::shared_ptr<ScreenRecorder> recorder;
    std::unique_ptr<RecordingIndicator> indicator;
};

} // namespace zentrope

#pragma once

#include <functional>

namespace zentrope {

class ZentropeApplication;

// Screen recording as the application's menu, hot key, taskbar rule and quit use it.
class ScreenRecordingControlling {
public:
    virtual ~ScreenRecordingControlling() = default;
    // Called once the status item exists; the recording commands use the application's capture
    // gate, status item, overlays and alerts. Holds the application weakly.
    virtual void start(ZentropeApplication& application) { (void)application; }
    // Stops the running recording, or lets the person choose an area and starts recording it.
    virtual void toggle() = 0;
    virtual bool isRecording() const = 0;
    virtual bool isReviewWindowVisible() const = 0;
    // Finishes a running recording first, then calls `proceed` (at once without one).
    virtual void finishBeforeQuit(std::function<void()> proceed) = 0;
};

} // namespace zentrope

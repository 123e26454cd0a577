#pragma once

#include <QPointer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <vector>

namespace zentrope::platform {

// Takes every visible top-level window of this process off the X screen for the length of a
// grab and brings them back afterwards. The windows are unmapped on Qt's own connection, so
// Qt's idea of them (visible, geometry, a running dialog) stays as it was.
class OwnWindowHiding {
public:
    // Runs on the main thread (hopping there from any other thread and waiting at most
    // `timeout`): unmaps the windows and waits until the server has processed that. False when
    // the main thread did not get to it in time; nothing is then unmapped, now or later.
    bool hide(std::chrono::milliseconds timeout);
    // Maps the hidden windows again on the main thread, skipping those closed or hidden since.
    // Returns at once.
    void restore();

    // Whether hide() unmapped any window.
    bool hidWindows() const { return !windows_.empty(); }
    // Whether a compositing manager runs, so that the screen changes only once it repaints.
    bool compositorRuns() const { return compositorRuns_; }

private:
    std::vector<QPointer<QWindow>> windows_;
    bool compositorRuns_ = false;
};

} // namespace zentrope::platform

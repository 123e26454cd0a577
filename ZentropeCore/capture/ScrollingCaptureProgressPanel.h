#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace zentrope::platform {
class GlobalKeyMonitor;
}

namespace zentrope {

// The small floating panel that says a scrolling capture is running and offers to stop it: a
// Stop button, and Esc whichever application has the keyboard. It never takes the focus, and
// the capture hides it during every scroll step; the grabber keeps it out of every frame.
// Main thread only.
class ScrollingCaptureProgressPanel final : public QObject {
public:
    static constexpr int width = 330;
    static constexpr int height = 92;

    ScrollingCaptureProgressPanel();
    ~ScrollingCaptureProgressPanel() override;

    // What Stop and Esc do.
    std::function<void()> onStop;

    // Starts watching for Esc, centres the panel on the main screen and shows it without
    // activating the application.
    void show();
    void setCaptureInteractionVisible(bool visible);
    // Stops watching for Esc, then closes the panel.
    void close();
    // The Stop button's action.
    void stop();

    QWidget* window() const { return window_.get(); }

private:
    // Esc sent to one of this application's windows goes no further; Esc sent to another
    // application still reaches it.
    void installKeyMonitors();
    void removeKeyMonitors();

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QObject> localKeyMonitor_;
    std::unique_ptr<platform::GlobalKeyMonitor> globalKeyMonitor_;
};

} // namespace zentrope

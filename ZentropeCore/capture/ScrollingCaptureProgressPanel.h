#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zentrope::platform {
class GlobalKeyMonitor;
}

namespace zentrope {

// The small floating panel that says a scrolling capture is running and offers to stop it: a
// Stop button, and Esc whichever application has the keyboard. It never takes the focus, and
// the capture hides it during every scroll step; the grabber keeps it out of every frame.
// Wheel events go to whatever stands under the pointer, so the panel stands clear of the pointer
// and of the window being scrolled, and is gone from the server before a step scrolls.
// Main thread only.
class ScrollingCaptureProgressPanel final : public QObject {
public:
    static constexpr int width = 330;
    static constexpr int height = 92;

    ScrollingCaptureProgressPanel();
    ~ScrollingCaptureProgressPanel() override;

    // What Stop and Esc do.
    std::function<void()> onStop;

    // Starts watching for Esc, places the panel on the pointer's screen clear of the pointer and
    // the windows there, and shows it without activating the application.
    void show();
    // False hides the panel and returns once it is off the screen at the server (or after a
    // second); true shows it again, clear of where the pointer now stands.
    void setCaptureInteractionVisible(bool visible);
    // Stops watching for Esc, then closes the panel.
    void close();
    // The Stop button's action.
    void stop();

    QWidget* window() const { return window_.get(); }

    // Where the panel's top left goes within `area` (a screen's free area): at the first of the
    // places along the edges whose rectangle holds neither the pointer nor any of `avoid`, else at
    // the one clear of the pointer that covers least of them. `current` is kept when it is as good.
    static QPoint placement(const QRect& area, QSize size, QPoint pointer, const std::vector<QRect>& avoid,
                            std::optional<QPoint> current = std::nullopt);

private:
    // Esc sent to one of this application's windows goes no further; Esc sent to another
    // application still reaches it.
    void installKeyMonitors();
    void removeKeyMonitors();
    // Moves the panel clear of the pointer and of the other applications' windows under it.
    void placeClear();

    std::unique_ptr<QWidget> window_;
    // Where the panel was put last: it stays there while that stays clear.
    std::optional<QPoint> placed_;
    std::unique_ptr<QObject> localKeyMonitor_;
    std::unique_ptr<platform::GlobalKeyMonitor> globalKeyMonitor_;
};

} // namespace zentrope

#pragma once

#include "Geometry.h"
#include "WindowSelection.h"

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QRect;

namespace zentrope::platform {
class ScreenGrabber;
}

namespace zentrope {

class SelectionOverlayView;
class SelectionOverlayWindow;
class WindowSelectionOverlayView;

// Runs one interactive selection at a time over the whole desktop and hands its result back
// exactly once. Area selection puts a dimming overlay on every display and lets the person drag
// a rectangle, or click one of the offered windows to take its frame; window selection puts one
// overlay over all displays and picks the window clicked. Escape cancels either. Geometry is in
// global points. Main thread only; reusable once a selection has ended.
class SelectionOverlayController : public QObject {
public:
    using AreaCompletion = std::function<void(std::optional<Rect>)>;
    using WindowCompletion = std::function<void(std::optional<WindowSelection>)>;

    // Where translucent windows show black, the overlays show a still of the displays taken as
    // the selection begins (through `grabber`, with Zentrope's windows off the screen), so the
    // person sees what they select.
    explicit SelectionOverlayController(QObject* parent = nullptr);
    explicit SelectionOverlayController(std::shared_ptr<platform::ScreenGrabber> grabber, QObject* parent = nullptr);
    // An open selection is closed without calling its completion: its owner let it go. So is a
    // chosen area whose completion still waits for the screen under the overlays to be drawn.
    ~SelectionOverlayController() override;

    // Starts an area selection. A click (a drag under 4 by 4 points) on one of `windows`
    // (front-to-back) chooses that window's frame. The completion receives the area, or none
    // when cancelled or too small; an area only once the screen under the overlays has been
    // drawn again (ScreenGrabber::closeWindows), so that its grab shows no overlay. An open
    // selection is cancelled first.
    void begin(std::vector<WindowSelection> windows, AreaCompletion completion);
    void begin(AreaCompletion completion) { begin({}, std::move(completion)); }
    // Starts a window selection over `windows` (front-to-back). The completion receives the
    // window clicked, or none; with an empty list, none at once and no overlay.
    void beginWindowSelection(std::vector<WindowSelection> windows, WindowCompletion completion);
    // Ends an open selection as cancelled; does nothing otherwise.
    void cancel();

    bool isOpen() const { return static_cast<bool>(completion_); }

    // The overlays of the running selection: one per display for an area, one for a window.
    std::vector<SelectionOverlayWindow*> overlayWindows() const;
    std::vector<SelectionOverlayView*> areaViews() const;
    SelectionOverlayWindow* window() const { return window_; }

    // The frames that can hold an overlay: neither null nor empty, in order.
    static std::vector<Rect> overlayFrames(const std::vector<Rect>& frames);

protected:
    // The pointer monitors of the running selection.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SelectionResult {
        enum class Kind { area, window, cancelled };
        Kind kind = Kind::cancelled;
        std::optional<Rect> area;
        std::optional<WindowSelection> window;
    };
    enum class MouseAction { down, dragged, up, moved };

    void beginArea(std::vector<WindowSelection> windows, AreaCompletion completion);
    void begin(WindowSelectionOverlayView* view, std::function<void(SelectionResult)> completion);
    void complete(SelectionResult result);
    void installAreaMouseMonitors();
    void installWindowSelectionMonitors(WindowSelectionOverlayView* view);
    void monitor(QWidget* widget);
    void removeMouseMonitors();
    void handleAreaMouse(MouseAction action, const Point& location);
    void updateAreaSelection(const Point& location);
    void updateHover(const Point& location);
    bool filterAreaMouse(QObject* watched, QEvent* event);
    bool filterWindowMouse(QObject* watched, QEvent* event);
    std::function<void()> cancelling();
    // The stills of the given desktop pixel rectangles; none where the overlays are see-through
    // or the grab failed.
    std::vector<QImage> stills(const std::vector<QRect>& pixelFrames) const;

    std::shared_ptr<platform::ScreenGrabber> grabber_;
    QPointer<SelectionOverlayWindow> window_;
    std::function<void(SelectionResult)> completion_;
    std::vector<QPointer<QWidget>> mouseMonitors_;
    std::vector<QPointer<SelectionOverlayWindow>> overlayWindows_;
    std::vector<QPointer<SelectionOverlayView>> areaViews_;
    // Where the area overlays lie on the desktop, in device pixels.
    QRegion overlayPixels_;
    std::optional<Point> areaStartPoint_;
    Rect areaSelection_;
    std::vector<WindowSelection> clickableWindows_;
    bool tracksHover_ = false;
};

} // namespace zentrope

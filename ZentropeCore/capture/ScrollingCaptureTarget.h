#pragma once

#include "AccessibleElement.h"
#include "CaptureError.h"
#include "Geometry.h"
#include "Screens.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {
class Accessibility;
class Input;
class WindowList;
} // namespace zentrope::platform

namespace zentrope {

// One wheel event of a scrolling capture, as asked for: lines for views that scroll by lines,
// pixels for web areas.
struct ScrollWheelEvent {
    Point location;       // Quartz points
    std::int32_t amount;  // first wheel; negative scrolls the content towards its end
    std::int32_t secondWheel = 0;
    bool usesLines = false;
    int continuous = 0;   // 1 for pixel scrolling, 0 for lines

    // X11 wheels know only clicks: a click stands for `pointsPerClick` points, and never fewer
    // than one click goes out.
    int clicks(double pointsPerClick) const;
    friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

// The scrollable view of another application that a scrolling capture drives, found through
// the accessibility interface. An Accessibility target scrolls by setting its vertical scroll
// bar's value; an event target (a web area, or a scroll area without a usable scroll bar)
// scrolls by wheel events and measures how far it moved from the places of its visible elements.
// Lives for one capture and runs on the capture thread.
class ScrollingCaptureTarget {
public:
    // What a target reads and drives.
    struct Services {
        std::shared_ptr<platform::Accessibility> accessibility;
        std::shared_ptr<platform::Input> input;
        std::shared_ptr<platform::WindowList> windowList;
        // The displays, for converting the desktop's pixels to points and back.
        std::vector<platform::ScreenInfo> screens;
        std::int64_t ownProcessID = 0;
        // A plain pause of the calling thread.
        std::function<void(std::chrono::milliseconds)> sleep;

        // The application's services and this process, with the given displays.
        static Services current(std::vector<platform::ScreenInfo> screens);
    };

    // Pause after activating the target's application, and after each step scrolled back.
    static constexpr std::chrono::milliseconds activationPause{250};
    static constexpr std::chrono::milliseconds scrollBackPause{80};
    // A wheel click of X11 toolkits scrolls about three lines; it stands for three 40-point lines.
    static constexpr double pointsPerWheelClick = 120;
    // Browsers keep their own scroll bar inside the page; this much is left off on both sides.
    static constexpr double webAreaScrollerWidth = 15;

    // --- Discovery ---

    // The target in the frontmost other application: the focused view, the view under the
    // pointer or the best view of the focused window; else the window under the pointer. Never
    // changes the desktop's accessibility setting.
    static std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError> frontmost(const Services& services);
    // The other application's window under the pointer, scrolled by wheel events at the pointer,
    // for applications that do not take part in the accessibility interface (terminals among
    // them): its viewport and its movement show only in its frames. Fails with "no scrollable
    // content" without such a window, and says so when the window's program cannot be known.
    static std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError> windowUnderPointer(const Services& services);
    static CaptureError unknownWindowProcess();

    static bool supportsEventScrolling(const QString& role);
    static bool shouldPreferEventScrollFrame(const Rect& candidate, const std::optional<Rect>& current);
    // The viewport without the strip of a scroll bar at its right edge (and, by default, the
    // strip along its bottom); Quartz points.
    static Rect unobscuredScrollFrame(const Rect& frame, const Rect& scrollbarFrame, bool trimContainedScrollbar = false,
                                      bool trimBottomEdge = true, bool trimLeftEdge = false);

    // --- Control ---

    // From now on this scroll bar target scrolls by wheel events over its view: its scroll bar
    // did not move the view. False when no process takes the events.
    bool switchToScrollEvents();

    std::expected<double, CaptureError> currentValue();
    std::expected<void, CaptureError> setValue(double value);
    // Scrolls an event target down by about `points`, remembering the step as pending; a step
    // already pending grows by it (its clicks went astray or the view had not taken them yet).
    std::expected<void, CaptureError> scrollDown(std::int32_t points);
    // Posts wheel clicks (positive: up) that are taken back by the caller, not by restore().
    std::expected<void, CaptureError> nudge(int clicks);
    // Activates the application that takes the wheel events, unless it is active already, and
    // waits for it to come forward. Its windows look different once active (a title bar, a
    // focus ring), so the first frame is taken after this, not before the first step.
    void comeForward();
    // Whether the view stands at its end as its scroll bar tells, for a target scrolled by wheel
    // events whose scroll bar was seen to follow them; none where nothing tells.
    std::optional<bool> reportedEnd();
    // How far the content moved since the pending step began, in pixels, from the visible elements.
    std::optional<int> observedScrollDisplacement(double captureScale);
    // The movement asked for in pixels; none for line events and without a pending step.
    std::optional<int> requestedDisplacement(double captureScale) const;
    void confirmScroll(int displacementPixels, double captureScale);
    void undoPendingScroll();
    void discardUnmovedScroll();
    // Where the view stands against where it began, as the frames tell.
    struct Measure {
        // Pixels below the start (negative: above it); none when the frames share nothing.
        std::optional<int> offsetFromStart;
        // Whether the view moved since the last measure (or the clicks before it).
        bool moved = true;
    };
    // Puts the view and the pointer back as they were when the target was found. A scroll bar
    // target goes back by its value. An event target whose scroll bar follows the wheel goes back
    // until the bar reads its first value; others go back by the distance their steps measured,
    // in whole clicks at the clicks' usual pace, and are then set right by `measure`: clicks go
    // on until the view matches its first frame, or no whole click brings it closer. A view
    // that shares nothing with its first frame any more is stepped up, and then down, until it does.
    void restore(const std::function<Measure()>& measure = nullptr);

    static ScrollWheelEvent makeBrowserScrollEvent(Point location, std::int32_t offset, bool usesLines = false);
    // Where to scroll in `frame`: its centre, else the point of a 9 × 9 grid that no excluded
    // rectangle holds nearest the centre (the first of equals, rows from the top, columns from
    // the left), else the centre. A preferred point wins when it lies in the frame and outside the
    // excluded rectangles, and the grid's point nearest it otherwise.
    static Point scrollEventLocation(const Rect& frame, const std::vector<Rect>& excluding,
                                     const std::optional<Point>& preferred = std::nullopt);

    // --- The record ---

    Rect quartzFrame;
    QString applicationName;
    double originalValue = 0;
    double minimumValue = 0;
    double maximumValue = 0;
    platform::AccessibleElementRef scrollBar;
    std::optional<std::int64_t> scrollEventPID;
    platform::AccessibleElementRef scrollEventElement;
    bool scrollEventUsesLines = false;
    std::optional<Point> originalPointerLocation;
    std::vector<std::int32_t> confirmedScrollOffsets;
    std::optional<std::int32_t> pendingScrollOffset;
    std::map<QString, std::vector<double>> pendingAnchorPositions;
    // The process that takes wheel events should the scroll bar not move the view.
    std::optional<std::int64_t> wheelFallbackPID;
    // A window found without the accessibility interface: its viewport is the part of the window
    // that a step changes, and wheel events go where the pointer stood.
    bool findsViewportFromFrames = false;

    bool usesScrollEvents() const { return scrollEventPID.has_value(); }
    bool isWebContent() const { return usesScrollEvents() && !scrollEventUsesLines; }

    explicit ScrollingCaptureTarget(Services services) : services_(std::move(services)) {}

private:
    // Discovery's walks over the other application's elements.
    struct Discovery;
    // The target the accessibility interface finds in the frontmost other application.
    static std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError> accessibleTarget(const Services& services);

    // Posts one scroll of `offset` points (positive scrolls back up); returns the clicks posted.
    std::expected<int, CaptureError> postScroll(std::int32_t offset);
    std::expected<void, CaptureError> postClicks(int clicks);
    std::map<QString, std::vector<double>> visibleAnchorPositions();
    std::vector<Rect> zentropeWindowFrames() const;
    void correctByMeasurement(const std::function<Measure()>& measure, double pixelsPerClick);
    // Steps through the content until `measure` finds the first frame again; its offset then.
    std::optional<int> findStart(const std::function<Measure()>& measure, double pixelsPerClick);
    // Clicks up until the scroll bar reads its first value again; false where it does not follow.
    bool restoreByScrollBar();
    // The pixels a click moves the view, from the steps that went their whole way.
    double usualPixelsPerClick() const;

    Services services_;
    // X11 wheels move by clicks, not by points, so each step remembers its clicks to go back exactly.
    std::optional<int> pendingClicks_;
    std::vector<int> confirmedClicks_;
    // The pixels each confirmed step moved the view.
    std::vector<int> confirmedPixels_;
    // The most points a click moved the view in a confirmed step (steps cut short by the
    // content's end move less), for the size of the steps that follow.
    double pointsPerClick_ = 0;
    // The scroll bar's value when wheel events took over from it.
    std::optional<double> wheelStartValue_;
};

} // namespace zentrope

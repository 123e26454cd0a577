#pragma once

#include "CaptureError.h"
#include "Geometry.h"
#include "Screens.h"

#include <QImage>

#include <chrono>
#include <expected>
#include <functional>
#include <vector>

namespace zentrope {

class ScrollingCaptureTarget;
class StillImageCapture;

// The scrolling capture of the capture service: scrolls another application's view step by step,
// captures its viewport after each step and stitches the frames into one tall image. A view with
// a settable scroll bar is scrolled by its value, others by wheel events. The caller's windows
// are hidden around every step through the visibility callback, and the view and the pointer are
// put back before the run ends, whatever its outcome. Runs on the capture thread; only the
// visibility callback crosses to the main thread, which must stay free meanwhile.
class ScrollingCaptureDriver {
public:
    using Result = std::expected<QImage, CaptureFailure>;
    using Visibility = std::function<void(bool visible)>;

    // What a run needs of the capture service and of the clock.
    struct Environment {
        // The image of a rectangle in global points.
        std::function<Result(const Rect&)> captureArea;
        // Whether the service still runs this capture.
        std::function<bool()> isCapturing;
        std::function<bool()> isCancelled;
        // Waits unless cancelled first; false when cancelled.
        std::function<bool(std::chrono::milliseconds)> wait;
        // Seconds since an arbitrary start, never going back.
        std::function<double()> uptime;
        // Runs the work on the main thread and returns once it has run: true, or false when the
        // main thread did not get to it within 10 s (the work then never runs).
        std::function<bool(const std::function<void()>&)> onMainThread;

        // The real clock, main thread and cancellable waits around the service's own functions.
        static Environment standard(std::function<Result(const Rect&)> captureArea, std::function<bool()> isCapturing,
                                    std::function<bool()> isCancelled);
    };

    static constexpr std::chrono::milliseconds lineEventPause{250};
    static constexpr std::chrono::milliseconds retryPause{350};
    static constexpr std::chrono::milliseconds valuePause{160};
    static constexpr std::chrono::milliseconds settlePoll{50};
    static constexpr double settleLimitSeconds = 2.4;
    // How long a step waits for a view known by its frames to show it took the step; a view
    // slower than that is taken again after the retry pause.
    static constexpr double answerLimitSeconds = 1;
    // How long the view at the end of its steps is given to answer a click up: a busy
    // application (LibreOffice on two loaded cores) has taken three seconds.
    static constexpr double wheelAnswerLimitSeconds = 6;
    // The longest pause between two looks at a view that has not answered yet: every look grabs
    // and compares a frame, which a view busy on the same cores waits for.
    static constexpr std::chrono::milliseconds answerPollLimit{400};

    ScrollingCaptureDriver(Environment environment, Visibility onScrollInteractionChanged);

    // One run over a found target whose viewport is `frame` (global points). The target is
    // restored exactly once, as the run's last act.
    Result captureScrolling(ScrollingCaptureTarget& target, const Rect& frame, int maximumHeight);
    // Whether a cancelled capture stops a wait: not while the view is put back.
    enum class Cancellation { stops, ignored };
    // The area once it stops changing, or after 2.4 s the newest frame.
    Result captureSettledArea(const Rect& rect, Cancellation cancellation = Cancellation::stops);
    // False when the main thread did not answer in time.
    bool setScrollInteractionVisible(bool visible);

    // The event strategy's step: 60 % of the viewport's height, at least 40 points.
    static std::int32_t eventStep(double viewportHeight);

    // The whole scrolling request of the capture service: finds the frontmost target, reports
    // the pixels per point of its viewport through `setResultScale`, and runs the capture.
    static Result captureFrontmost(const StillImageCapture& capture, const std::vector<platform::ScreenInfo>& screens,
                                   int maximumHeight, Visibility onScrollInteractionChanged,
                                   std::function<bool()> isCapturing, std::function<bool()> isCancelled,
                                   const std::function<void(double)>& setResultScale);

private:
    struct Run;

    // One settle poll, or a pause of `duration`; false when cancelled and the cancellation stops it.
    bool pause(Cancellation cancellation, std::chrono::milliseconds duration = settlePoll);

    Environment environment_;
    Visibility visibility_;
    bool hidden_ = false;
};

} // namespace zentrope

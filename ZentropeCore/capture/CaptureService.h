#pragma once

#include "AreaSelection.h"
#include "CaptureError.h"
#include "ImageRef.h"
#include "WindowSelection.h"

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zentrope::platform {
class ScreenGrabber;
class WindowList;
} // namespace zentrope::platform

namespace zentrope {

// The one way the application takes a still picture of the screen: the display under the
// pointer, an area in global points, one window, or a scrolling view, plus the list of
// windows that can be captured. Every capture and every listing reports exactly once.
//
// Captures run one at a time, in the order they were asked for: one that comes while another
// runs waits its turn (a grab takes a tenth of a second, and an agent may ask for several at
// once). The wait is bounded: with `maximumPendingCaptures` in hand a further one is refused,
// and one that waited over `maximumQueueWait` seconds ends without grabbing. Choosing what to
// capture (an overlay) is the callers' business; this service never shows anything.
//
// Public operations are called on the main thread. A refused capture ("Another capture is
// already in progress.") is reported synchronously before the call returns; every other
// outcome arrives on a background thread, and callers hop to the main thread themselves.
class CaptureService {
public:
    using ImageResult = std::expected<ImageRef, CaptureFailure>;
    using Completion = std::function<void(ImageResult)>;
    using ScrollingCompletion = std::function<void(ImageResult, double scale)>;
    using WindowSelectionsResult = std::expected<std::vector<WindowSelection>, CaptureError>;
    using WindowSelectionsCompletion = std::function<void(WindowSelectionsResult)>;

    // The running capture included.
    static constexpr std::size_t maximumPendingCaptures = 32;
    static constexpr double maximumQueueWait = 30;

    // Uses the application's grabber and window list.
    CaptureService();
    CaptureService(std::shared_ptr<platform::ScreenGrabber> grabber, std::shared_ptr<platform::WindowList> windowList);
    // Never waits for a running capture; a capture that has begun still reports.
    ~CaptureService();
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;

    void captureFullDisplay(Completion completion);
    // Only `selection.rect` is used.
    void captureArea(const AreaSelection& selection, Completion completion);
    // Only `selection.windowID` is used; the window is looked up again.
    void captureWindow(const WindowSelection& selection, Completion completion);
    // Scrolls the frontmost other application's view into one tall image of at most
    // `maximumHeight` pixels, hiding the caller's windows around each step through the callback
    // (called on the main thread, which must stay free). The scale passed along is the pixels per
    // point of the result (1 when refused early).
    void captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                          ScrollingCompletion completion);
    // Front to back, never empty on success (noWindow instead). Runs beside captures, one
    // listing at a time: calls made while one runs share the next, which starts after them.
    void availableWindowSelections(WindowSelectionsCompletion completion);
    // Cancels the running capture and those waiting, which then end with cancellation. Window
    // listings are answered as usual.
    void cancel();

    // Whether a capture runs or waits.
    bool isCapturing() const;

private:
    struct Request;
    struct Job;
    struct State;
    void start(Request request, ScrollingCompletion completion);
    static void run(State& state, const std::shared_ptr<Job>& job);
    static void finish(State& state, Job& job, ImageResult result);
    static void list(State& state);

    std::shared_ptr<State> state_;
};

} // namespace zentrope

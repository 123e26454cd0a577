#pragma once

#include "AreaSelection.h"
#include "CaptureError.h"
#include "ImageRef.h"
#include "WindowSelection.h"

#include <expected>
#include <cstdint>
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
// Captures of every service run one at a time: one that comes while another runs waits its
// turn (a grab takes a tenth of a second, and an agent may ask for several at once). The
// person's captures go before every agent's that wait; among the waiting of one kind, the order
// they were asked for holds. The wait is bounded: with `maximumPendingCaptures` of one service in
// hand a further one is refused, and one that waited over `maximumQueueWait` seconds ends
// without grabbing. Choosing what to capture (an overlay) is the callers' business; this
// service never shows anything.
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
    // Names one capture of a service, to cancel it alone.
    using Ticket = std::uint64_t;
    // Whose captures the service takes: the person waits for no agent.
    enum class Requester { person, agent };

    // The running capture included.
    static constexpr std::size_t maximumPendingCaptures = 32;
    static constexpr double maximumQueueWait = 30;

    // Uses the application's grabber and window list.
    explicit CaptureService(Requester requester = Requester::person);
    CaptureService(std::shared_ptr<platform::ScreenGrabber> grabber, std::shared_ptr<platform::WindowList> windowList,
                   Requester requester = Requester::person);
    // Never waits for a running capture; a capture that has begun still reports.
    ~CaptureService();
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;

    Ticket captureFullDisplay(Completion completion);
    // Only `selection.rect` is used.
    Ticket captureArea(const AreaSelection& selection, Completion completion);
    // Only `selection.windowID` is used; the window is looked up again.
    Ticket captureWindow(const WindowSelection& selection, Completion completion);
    // Scrolls the frontmost other application's view into one tall image of at most
    // `maximumHeight` pixels, hiding the caller's windows around each step through the callback
    // (called on the main thread, which must stay free). The scale passed along is the pixels per
    // point of the result (1 when refused early).
    Ticket captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                          ScrollingCompletion completion);
    // Front to back, never empty on success (noWindow instead). Runs beside captures, one
    // listing at a time: calls made while one runs share the next, which starts after them.
    void availableWindowSelections(WindowSelectionsCompletion completion);
    // Cancels this service's running capture and those waiting, which then end with
    // cancellation; a waiting one grabs nothing. Window listings are answered as usual.
    void cancel();
    // The same for one capture alone (a cancelled agent call), from any thread; a capture that
    // has finished is left as it was.
    void cancel(Ticket ticket);
    // The same for the scrolling capture alone: its Stop leaves the other captures running.
    void cancelScrolling();

    // Whether a capture runs or waits.
    bool isCapturing() const;

private:
    struct Request;
    struct Job;
    struct State;
    struct Waiting;
    Ticket start(Request request, ScrollingCompletion completion);
    void cancelWhere(const std::function<bool(const Job&)>& chosen);
    static void runNext();
    static void run(State& state, const std::shared_ptr<Job>& job);
    static void finish(State& state, Job& job, ImageResult result);
    static void list(State& state);

    const Requester requester_;
    std::shared_ptr<State> state_;
};

} // namespace zentrope

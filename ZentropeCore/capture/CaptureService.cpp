#include "CaptureService.h"

#include "CaptureGeometry.h"
#include "Dispatch.h"
#include "Permissions.h"
#include "ScreenGrabber.h"
#include "Screens.h"
#include "ScrollingCaptureDriver.h"
#include "StillImageCapture.h"
#include "WindowList.h"
#include "ZentropeLocalisation.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <variant>

namespace zentrope {

namespace {

// One queue for every service: grabs of one X server go one after another anyway. It is never
// destroyed, since that would wait for its thread, which may be waiting for the main thread.
platform::SerialQueue& outputQueue() {
    static auto* queue = new platform::SerialQueue(QStringLiteral("com.zentrope.capture-output"));
    return *queue;
}

struct FullDisplay {};
struct Area {
    Rect rect;
};
struct Window {
    std::uint32_t windowID;
};
struct Scrolling {
    int maximumHeight;
    std::function<void(bool)> onScrollInteractionChanged;
};

CaptureError busyError() { return CaptureError::unavailable(L("Another capture is already in progress.")); }

CaptureService::WindowSelectionsResult windowSelections(platform::WindowList& windowList,
                                                        const std::vector<platform::ScreenInfo>& screens, bool permitted) {
    if (!permitted) return std::unexpected(CaptureError::screenRecordingPermissionMissing());
    auto windows = windowList.windows(screens);
    if (!windows)
        return std::unexpected(CaptureError::unavailable(
            LF("ScreenCaptureKit could not list capturable windows: %1$@", StillImageCapture::reason(windows.error()))));
    std::vector<WindowSelection> selections = CaptureGeometry::windowSelections(*windows, screens);
    if (selections.empty()) return std::unexpected(CaptureError::noWindow());
    return selections;
}

CaptureService::ScrollingCompletion withoutScale(CaptureService::Completion completion) {
    return [completion = std::move(completion)](CaptureService::ImageResult result, double) { completion(std::move(result)); };
}

} // namespace

struct CaptureService::Request {
    std::variant<Area, Window, Scrolling, FullDisplay> kind;
    // What the main thread knew when the request was made.
    std::vector<platform::ScreenInfo> screens{};
    std::optional<Point> pointer{};
    bool permitted = true;
};

// One capture from its request to its one report.
struct CaptureService::Job {
    Job(Request request, ScrollingCompletion completion, Ticket ticket)
        : request(std::move(request)), completion(std::move(completion)), ticket(ticket) {}
    const Request request;
    const ScrollingCompletion completion;
    const Ticket ticket;
    const std::chrono::steady_clock::time_point requestedAt = std::chrono::steady_clock::now();
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;
    std::atomic<double> resultScale = 1;
};

struct CaptureService::State {
    std::shared_ptr<platform::ScreenGrabber> grabber;
    std::shared_ptr<platform::WindowList> windowList;

    // Written from the main thread, the capture thread and the listing's thread.
    mutable std::mutex mutex;
    // The captures asked for and not yet finished, in order.
    std::vector<std::shared_ptr<Job>> jobs;
    // The callers waiting for the next window listing, and the screens and access the newest
    // of them saw; `listing` while a listing runs.
    std::vector<WindowSelectionsCompletion> listingWaiters;
    std::vector<platform::ScreenInfo> listingScreens;
    bool listingPermitted = true;
    bool listing = false;
};

// The captures of every service that wait for the one output queue, the person's apart from
// the agents'. Each capture asked for puts one turn on the queue, and each turn takes the
// first capture waiting here, the person's first; so none is left behind and none runs twice.
struct CaptureService::Waiting {
    struct Entry {
        std::weak_ptr<State> state;
        std::shared_ptr<Job> job;
    };
    std::mutex mutex;
    std::deque<Entry> person;
    std::deque<Entry> agents;
    Ticket lastTicket = 0;

    // Never destroyed, as the queue it feeds.
    static Waiting& shared() {
        static auto* waiting = new Waiting;
        return *waiting;
    }
};

CaptureService::CaptureService(Requester requester)
    : CaptureService(platform::ScreenGrabber::shared(), platform::WindowList::shared(), requester) {}

CaptureService::CaptureService(std::shared_ptr<platform::ScreenGrabber> grabber,
                               std::shared_ptr<platform::WindowList> windowList, Requester requester)
    : requester_(requester), state_(std::make_shared<State>()) {
    state_->grabber = std::move(grabber);
    state_->windowList = std::move(windowList);
}

CaptureService::~CaptureService() = default;

CaptureService::Ticket CaptureService::captureFullDisplay(Completion completion) {
    return start({FullDisplay{}}, withoutScale(std::move(completion)));
}

CaptureService::Ticket CaptureService::captureArea(const AreaSelection& selection, Completion completion) {
    return start({Area{selection.rect}}, withoutScale(std::move(completion)));
}

CaptureService::Ticket CaptureService::captureWindow(const WindowSelection& selection, Completion completion) {
    return start({Window{selection.windowID}}, withoutScale(std::move(completion)));
}

CaptureService::Ticket CaptureService::captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                                                        ScrollingCompletion completion) {
    return start({Scrolling{maximumHeight, std::move(onScrollInteractionChanged)}}, std::move(completion));
}

bool CaptureService::isCapturing() const {
    std::lock_guard lock(state_->mutex);
    return !state_->jobs.empty();
}

CaptureService::Ticket CaptureService::start(Request request, ScrollingCompletion completion) {
    const platform::Screens& screens = platform::Screens::current();
    request.screens = screens.screens();
    request.pointer = screens.pointerLocation();
    request.permitted = platform::Permissions::current().screenCaptureGranted();
    Waiting& waiting = Waiting::shared();
    Ticket ticket;
    {
        std::lock_guard lock(waiting.mutex);
        ticket = ++waiting.lastTicket;
    }
    auto job = std::make_shared<Job>(std::move(request), std::move(completion), ticket);
    {
        std::unique_lock lock(state_->mutex);
        if (state_->jobs.size() >= maximumPendingCaptures) {
            lock.unlock();
            job->completion(std::unexpected(busyError()), 1);
            return ticket;
        }
        state_->jobs.push_back(job);
    }
    {
        std::lock_guard lock(waiting.mutex);
        (requester_ == Requester::person ? waiting.person : waiting.agents).push_back({state_, job});
    }
    outputQueue().async(&CaptureService::runNext);
    return ticket;
}

void CaptureService::runNext() {
    Waiting& waiting = Waiting::shared();
    Waiting::Entry next;
    {
        std::lock_guard lock(waiting.mutex);
        std::deque<Waiting::Entry>& from = waiting.person.empty() ? waiting.agents : waiting.person;
        if (from.empty()) return;
        next = std::move(from.front());
        from.pop_front();
    }
    // The capture keeps its service's state alive only once it has begun.
    if (const auto state = next.state.lock()) run(*state, next.job);
}

void CaptureService::run(State& state, const std::shared_ptr<Job>& job) {
    const auto cancelled = [job] { return job->cancelled.load(); };
    if (cancelled()) return finish(state, *job, std::unexpected(CaptureFailure::cancellation()));
    // The caller has waited long enough for the captures before this one.
    if (std::chrono::steady_clock::now() - job->requestedAt > std::chrono::duration<double>(maximumQueueWait))
        return finish(state, *job, std::unexpected(busyError()));
    const Request& request = job->request;
    // Under Wayland the X server sees only its own clients, never the desktop.
    if (!request.permitted) return finish(state, *job, std::unexpected(CaptureError::screenRecordingPermissionMissing()));

    const StillImageCapture capture(*state.grabber, *state.windowList, request.screens, request.pointer, cancelled);
    const StillImageCapture::Result result = std::visit(
        [&](const auto& kind) -> StillImageCapture::Result {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, FullDisplay>) return capture.captureFullDisplay();
            else if constexpr (std::is_same_v<Kind, Area>) return capture.captureArea(kind.rect);
            else if constexpr (std::is_same_v<Kind, Window>) return capture.captureWindow(kind.windowID);
            else
                return ScrollingCaptureDriver::captureFrontmost(
                    capture, request.screens, kind.maximumHeight, kind.onScrollInteractionChanged,
                    [job] { return !job->finished.load(); }, cancelled,
                    [job](double scale) { job->resultScale = scale; });
        },
        request.kind);
    if (!result) return finish(state, *job, std::unexpected(result.error()));
    // A grab under way runs to its end; its image is dropped once the capture was cancelled.
    if (cancelled()) return finish(state, *job, std::unexpected(CaptureFailure::cancellation()));
    finish(state, *job, makeImageRef(std::move(*result)));
}

void CaptureService::finish(State& state, Job& job, ImageResult result) {
    if (job.finished.exchange(true)) return;
    {
        std::lock_guard lock(state.mutex);
        std::erase_if(state.jobs, [&job](const std::shared_ptr<Job>& other) { return other.get() == &job; });
    }
    job.completion(std::move(result), job.resultScale.load());
}

void CaptureService::cancel() {
    cancelWhere([](const Job&) { return true; });
}

void CaptureService::cancel(Ticket ticket) {
    cancelWhere([ticket](const Job& job) { return job.ticket == ticket; });
}

void CaptureService::cancelScrolling() {
    cancelWhere([](const Job& job) { return std::holds_alternative<Scrolling>(job.request.kind); });
}

void CaptureService::cancelWhere(const std::function<bool(const Job&)>& chosen) {
    std::lock_guard lock(state_->mutex);
    for (const std::shared_ptr<Job>& job : state_->jobs)
        if (chosen(*job)) job->cancelled = true;
}

void CaptureService::availableWindowSelections(WindowSelectionsCompletion completion) {
    std::vector<platform::ScreenInfo> screens = platform::Screens::current().screens();
    const bool permitted = platform::Permissions::current().screenCaptureGranted();
    {
        std::lock_guard lock(state_->mutex);
        state_->listingWaiters.push_back(std::move(completion));
        state_->listingScreens = std::move(screens);
        state_->listingPermitted = permitted;
        if (std::exchange(state_->listing, true)) return;
    }
    platform::globalAsync([weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock()) list(*state);
    });
}

void CaptureService::list(State& state) {
    for (;;) {
        std::vector<WindowSelectionsCompletion> waiters;
        std::vector<platform::ScreenInfo> screens;
        bool permitted;
        {
            std::lock_guard lock(state.mutex);
            if (state.listingWaiters.empty()) {
                state.listing = false;
                return;
            }
            waiters = std::exchange(state.listingWaiters, {});
            screens = state.listingScreens;
            permitted = state.listingPermitted;
        }
        // Callers that came while this listing ran are answered by the next one, which sees
        // the windows as they are after their call.
        const WindowSelectionsResult result = windowSelections(*state.windowList, screens, permitted);
        for (const WindowSelectionsCompletion& waiter : waiters) waiter(result);
    }
}

} // namespace zentrope

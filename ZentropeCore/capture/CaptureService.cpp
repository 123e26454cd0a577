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

} // namespace

struct CaptureService::Request {
    std::variant<Area, Window, Scrolling, FullDisplay> kind;
    // What the main thread knew when the request was made.
    std::vector<platform::ScreenInfo> screens{};
    std::optional<Point> pointer{};
    bool permitted = true;
    std::shared_ptr<std::atomic<bool>> cancelled{};
};

struct CaptureService::State {
    std::shared_ptr<platform::ScreenGrabber> grabber;
    std::shared_ptr<platform::WindowList> windowList;

    // Written from the main thread and the capture thread.
    mutable std::mutex mutex;
    bool isCapturing = false;
    Completion completion;
    double resultScale = 1;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::uint64_t listing = 0;
};

CaptureService::CaptureService() : CaptureService(platform::ScreenGrabber::shared(), platform::WindowList::shared()) {}

CaptureService::CaptureService(std::shared_ptr<platform::ScreenGrabber> grabber,
                               std::shared_ptr<platform::WindowList> windowList)
    : state_(std::make_shared<State>()) {
    state_->grabber = std::move(grabber);
    state_->windowList = std::move(windowList);
}

CaptureService::~CaptureService() = default;

void CaptureService::captureFullDisplay(Completion completion) { start({FullDisplay{}}, std::move(completion)); }

void CaptureService::captureArea(const AreaSelection& selection, Completion completion) {
    start({Area{selection.rect}}, std::move(completion));
}

void CaptureService::captureWindow(const WindowSelection& selection, Completion completion) {
    start({Window{selection.windowID}}, std::move(completion));
}

void CaptureService::captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                                      ScrollingCompletion completion) {
    std::weak_ptr<State> weak = state_;
    start({Scrolling{maximumHeight, std::move(onScrollInteractionChanged)}},
          [weak, completion = std::move(completion)](ImageResult result) {
              double scale = 1;
              if (const auto state = weak.lock()) {
                  std::lock_guard lock(state->mutex);
                  scale = state->resultScale;
              }
              completion(std::move(result), scale);
          });
}

bool CaptureService::isCapturing() const {
    std::lock_guard lock(state_->mutex);
    return state_->isCapturing;
}

void CaptureService::start(Request request, Completion completion) {
    {
        std::unique_lock lock(state_->mutex);
        if (state_->isCapturing) {
            lock.unlock();
            completion(std::unexpected(CaptureError::unavailable(L("Another capture is already in progress."))));
            return;
        }
        state_->completion = std::move(completion);
        state_->resultScale = 1;
        state_->isCapturing = true;
        state_->cancelled = std::make_shared<std::atomic<bool>>(false);
        request.cancelled = state_->cancelled;
    }
    const platform::Screens& screens = platform::Screens::current();
    request.screens = screens.screens();
    request.pointer = screens.pointerLocation();
    request.permitted = platform::Permissions::current().screenCaptureGranted();
    // The task keeps the service's state alive only once it has begun.
    outputQueue().async([weak = std::weak_ptr<State>(state_), request = std::move(request)] {
        if (const auto state = weak.lock()) run(state, request);
    });
}

void CaptureService::run(const std::shared_ptr<State>& state, const Request& request) {
    const auto cancelled = [token = request.cancelled] { return token->load(); };
    if (cancelled()) return finish(*state, std::unexpected(CaptureFailure::cancellation()));
    // Under Wayland the X server sees only its own clients, never the desktop.
    if (!request.permitted) return finish(*state, std::unexpected(CaptureError::screenRecordingPermissionMissing()));

    const StillImageCapture capture(*state->grabber, *state->windowList, request.screens, request.pointer, cancelled);
    const StillImageCapture::Result result = std::visit(
        [&](const auto& kind) -> StillImageCapture::Result {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, FullDisplay>) return capture.captureFullDisplay();
            else if constexpr (std::is_same_v<Kind, Area>) return capture.captureArea(kind.rect);
            else if constexpr (std::is_same_v<Kind, Window>) return capture.captureWindow(kind.windowID);
            else
                return ScrollingCaptureDriver::captureFrontmost(
                    capture, request.screens, kind.maximumHeight, kind.onScrollInteractionChanged,
                    [state] {
                        std::lock_guard lock(state->mutex);
                        return state->isCapturing;
                    },
                    cancelled,
                    [state](double scale) {
                        std::lock_guard lock(state->mutex);
                        state->resultScale = scale;
                    });
        },
        request.kind);
    if (!result) return finish(*state, std::unexpected(result.error()));
    // A grab under way runs to its end; its image is dropped once the capture was cancelled.
    if (cancelled()) return finish(*state, std::unexpected(CaptureFailure::cancellation()));
    finish(*state, makeImageRef(std::move(*result)));
}

void CaptureService::finish(State& state, ImageResult result) {
    Completion completion;
    {
        std::lock_guard lock(state.mutex);
        if (!state.isCapturing) return;
        state.isCapturing = false;
        completion = std::move(state.completion);
        state.completion = nullptr;
        state.cancelled.reset();
    }
    if (completion) completion(std::move(result));
}

void CaptureService::cancel() {
    std::lock_guard lock(state_->mutex);
    ++state_->listing;
    if (state_->isCapturing && state_->cancelled) state_->cancelled->store(true);
}

void CaptureService::availableWindowSelections(WindowSelectionsCompletion completion) {
    std::uint64_t listing;
    {
        std::lock_guard lock(state_->mutex);
        listing = ++state_->listing;
    }
    std::vector<platform::ScreenInfo> screens = platform::Screens::current().screens();
    const bool permitted = platform::Permissions::current().screenCaptureGranted();
    platform::globalAsync([weak = std::weak_ptr<State>(state_), listing, screens = std::move(screens), permitted,
                           completion = std::move(completion)] {
        const auto state = weak.lock();
        if (!state) return;
        const auto current = [&] {
            std::lock_guard lock(state->mutex);
            return state->listing == listing;
        };
        if (!permitted) {
            if (current()) completion(std::unexpected(CaptureError::screenRecordingPermissionMissing()));
            return;
        }
        auto windows = state->windowList->windows(screens);
        // Cancelled or replaced by a newer listing: nobody waits for this one any more.
        if (!current()) return;
        if (!windows) {
            completion(std::unexpected(CaptureError::unavailable(
                LF("ScreenCaptureKit could not list capturable windows: %1$@", StillImageCapture::reason(windows.error())))));
            return;
        }
        std::vector<WindowSelection> selections = CaptureGeometry::windowSelections(*windows, screens);
        if (selections.empty()) return completion(std::unexpected(CaptureError::noWindow()));
        completion(std::move(selections));
    });
}

} // namespace zentrope

#include "OwnWindowHiding.h"

#include "Dispatch.h"
#include "XcbConnection.h"

#include <QGuiApplication>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zentrope::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long the window manager may take to take a frame away or to map a window again. A
// manager that takes longer does not stop the grab.
constexpr std::chrono::milliseconds managerTimeout{2000};

struct HiddenSet {
    std::vector<QPointer<QWindow>> windows;
    std::vector<xcb_window_t> frames;
    bool compositorRuns = false;
};

// Runs the work on the main thread and waits for it at most `timeout`. Work that did not start
// by then never runs.
bool runOnMainThread(const std::function<void()>& work, std::chrono::milliseconds timeout) {
    if (isMainThread()) {
        work();
        return true;
    }
    struct Job {
        std::mutex mutex;
        std::condition_variable done;
        enum class State { pending, finished, abandoned } state = State::pending;
    };
    auto job = std::make_shared<Job>();
    mainAsync([job, work] {
        std::lock_guard lock(job->mutex);
        if (job->state == Job::State::abandoned) return;
        work();
        job->state = Job::State::finished;
        job->done.notify_all();
    });
    std::unique_lock lock(job->mutex);
    if (job->done.wait_for(lock, timeout, [&] { return job->state == Job::State::finished; })) return true;
    job->state = Job::State::abandoned;
    return false;
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
    xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The child of the root that holds the window: the window manager's frame, or the window itself.
xcb_window_t topLevelAncestor(xcb_connection_t* connection, xcb_window_t window) {
    for (;;) {
        xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

bool compositorRuns(xcb_connection_t* connection) {
    // A compositing manager owns the selection _NET_WM_CM_S<screen> (screen 0 here, the one Qt uses).
    static const char name[] = "_NET_WM_CM_S0";
    xcb::Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Main thread. Windows that Qt shows but that are off the screen (minimised, on another
// desktop) are left alone: unmapping them would withdraw them from the window manager.
HiddenSet unmapVisibleWindows() {
    HiddenSet result;
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle()) continue;
        const auto id = xcb_window_t(window->winId());
        if (!isViewable(connection, id)) continue;
        result.frames.push_back(topLevelAncestor(connection, id));
        xcb_unmap_window(connection, id);
        result.windows.emplace_back(window);
    }
    if (result.windows.empty()) return result;
    // The round trip returns once the server has processed the unmaps sent before it.
    xcb::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    result.compositorRuns = compositorRuns(connection);
    return result;
}

// Main thread. Returns the windows it mapped.
std::vector<xcb_window_t> mapWindows(const std::vector<QPointer<QWindow>>& windows) {
    std::vector<xcb_window_t> mapped;
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return mapped;
    for (const QPointer<QWindow>& window : windows) {
        if (!window || !window->isVisible() || !window->handle()) continue;
        mapped.push_back(xcb_window_t(window->winId()));
        xcb_map_window(connection, mapped.back());
    }
    xcb_flush(connection);
    return mapped;
}

} // namespace

bool OwnWindowHiding::hide(std::chrono::milliseconds timeout) {
    HiddenSet hidden;
    if (!runOnMainThread([&] { hidden = unmapVisibleWindows(); }, timeout)) return false;
    windows_ = std::move(hidden.windows);
    frames_ = std::move(hidden.frames);
    compositorRuns_ = hidden.compositorRuns;
    if (!frames_.empty()) waitUntilViewable(frames_, false, managerTimeout);
    return true;
}

void OwnWindowHiding::restore(std::chrono::milliseconds timeout) {
    if (windows_.empty()) return;
    std::vector<xcb_window_t> mapped;
    const auto start = Clock::now();
    const bool ran = runOnMainThread([&, windows = windows_] { mapped = mapWindows(windows); }, timeout);
    windows_.clear();
    if (!ran) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - (Clock::now() - start));
    waitUntilViewable(std::move(mapped), true, std::min(left, managerTimeout));
}

void OwnWindowHiding::waitUntilViewable(std::vector<xcb_window_t> windows, bool viewable,
                                        std::chrono::milliseconds timeout) const {
    const xcb::Deadline deadline = Clock::now() + timeout;
    while (!windows.empty()) {
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (xcb_window_t window : windows) cookies.push_back(xcb_get_window_attributes(connection_, window));
        std::vector<xcb_window_t> waiting;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            xcb::WaitOutcome outcome;
            const auto attributes = xcb::await<xcb_get_window_attributes_reply_t>(connection_, cookies[i], deadline, outcome);
            if (outcome == xcb::WaitOutcome::timedOut) return;
            const bool isViewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            if (attributes && isViewable != viewable) waiting.push_back(windows[i]);
        }
        windows = std::move(waiting);
        if (windows.empty() || Clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace zentrope::platform

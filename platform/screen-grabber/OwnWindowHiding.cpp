#include "OwnWindowHiding.h"

#include "Dispatch.h"
#include "XcbConnection.h"

#include <QGuiApplication>

#include <condition_variable>
#include <mutex>

namespace zentrope::platform {

namespace {

struct HiddenSet {
    std::vector<QPointer<QWindow>> windows;
    bool compositorRuns = false;
};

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

// Main thread.
HiddenSet unmapVisibleWindows() {
    HiddenSet result;
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle()) continue;
        xcb_unmap_window(connection, xcb_window_t(window->winId()));
        result.windows.emplace_back(window);
    }
    if (result.windows.empty()) return result;
    // The round trip returns once the server has processed the unmaps sent before it.
    xcb::Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    result.compositorRuns = compositorRuns(connection);
    return result;
}

// Main thread.
void mapWindows(const std::vector<QPointer<QWindow>>& windows) {
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return;
    for (const QPointer<QWindow>& window : windows)
        if (window && window->isVisible() && window->handle()) xcb_map_window(connection, xcb_window_t(window->winId()));
    xcb_flush(connection);
}

} // namespace

bool OwnWindowHiding::hide(std::chrono::milliseconds timeout) {
    if (isMainThread()) {
        HiddenSet hidden = unmapVisibleWindows();
        windows_ = std::move(hidden.windows);
        compositorRuns_ = hidden.compositorRuns;
        return true;
    }
    // The job may outlive this wait; whoever comes second (the job or the timeout) decides.
    struct Job {
        std::mutex mutex;
        std::condition_variable done;
        enum class State { pending, finished, abandoned } state = State::pending;
        HiddenSet hidden;
    };
    auto job = std::make_shared<Job>();
    mainAsync([job] {
        std::lock_guard lock(job->mutex);
        if (job->state == Job::State::abandoned) return;
        job->hidden = unmapVisibleWindows();
        job->state = Job::State::finished;
        job->done.notify_all();
    });
    std::unique_lock lock(job->mutex);
    if (!job->done.wait_for(lock, timeout, [&] { return job->state == Job::State::finished; })) {
        job->state = Job::State::abandoned;
        return false;
    }
    windows_ = std::move(job->hidden.windows);
    compositorRuns_ = job->hidden.compositorRuns;
    return true;
}

void OwnWindowHiding::restore() {
    if (windows_.empty()) return;
    auto windows = std::move(windows_);
    windows_.clear();
    if (isMainThread()) {
        mapWindows(windows);
        return;
    }
    mainAsync([windows = std::move(windows)] { mapWindows(windows); });
}

} // namespace zentrope::platform

#include "ExposureWatch.h"

#include "XcbConnection.h"

#include <xcb/damage.h>

#include <poll.h>

#include <algorithm>
#include <thread>

namespace zentrope::platform {

using Clock = std::chrono::steady_clock;

namespace {

// Bounds on the walk through the window tree: deeper or further windows are watched as before,
// their background taken as drawn.
constexpr int deepestLevel = 8;
constexpr std::size_t mostWindows = 4000;

} // namespace

ExposureWatch::ExposureWatch(xcb_connection_t* connection, xcb_window_t root) : connection_(connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present) return;
    // The version is asked first, as the extension wants; the damage follows in the same round trip.
    const auto versionCookie = xcb_damage_query_version(connection, 1, 1);
    damage_ = xcb_generate_id(connection);
    xcb_damage_create(connection, damage_, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb::WaitOutcome outcome;
    const auto version = xcb::await<xcb_damage_query_version_reply_t>(connection, versionCookie, xcb::deadlineFromNow(), outcome);
    watching_ = version && xcb::sync(connection, xcb::deadlineFromNow()) == xcb::WaitOutcome::reply;
    damageEvent_ = std::uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
    if (watching_) hearExposures(root);
    // A new damage reports its whole window at once; those reports came before the round
    // trip's answer, and say nothing about drawing.
    discardEvents();
}

// Every shown window of the tree, a level at a time and each level in two round trips: its
// children, then where each lies, whether it is shown and whether an application owns it (it
// or a window around it carries WM_STATE, or it is a top-level window outside the manager).
void ExposureWatch::hearExposures(xcb_window_t root) {
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    const xcb_atom_t wmState = xcb::atom(connection_, "WM_STATE", deadline, true);
    const uint32_t exposures[] = {XCB_EVENT_MASK_EXPOSURE};
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, exposures);
    exposed_[root] = {QPoint(0, 0), false};
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; depth < deepestLevel && !level.empty() && exposed_.size() < mostWindows; ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t parent : level) trees.push_back(xcb_query_tree(connection_, parent));
        struct Child {
            xcb_window_t window, parent;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_property_cookie_t state;
        };
        std::vector<Child> children;
        for (std::size_t i = 0; i < trees.size(); ++i) {
            xcb::WaitOutcome outcome;
            const auto tree = xcb::await<xcb_query_tree_reply_t>(connection_, trees[i], deadline, outcome);
            if (outcome == xcb::WaitOutcome::timedOut) return;
            if (!tree) continue;
            const xcb_window_t* ids = xcb_query_tree_children(tree.get());
            for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k)
                children.push_back({ids[k], level[i], xcb_get_window_attributes(connection_, ids[k]),
                                    xcb_get_geometry(connection_, ids[k]),
                                    xcb_get_property(connection_, 0, ids[k], wmState, XCB_ATOM_ANY, 0, 0)});
        }
        std::vector<xcb_window_t> next;
        for (const Child& child : children) {
            xcb::WaitOutcome outcome;
            const auto attributes =
                xcb::await<xcb_get_window_attributes_reply_t>(connection_, child.attributes, deadline, outcome);
            const auto geometry = xcb::await<xcb_get_geometry_reply_t>(connection_, child.geometry, deadline, outcome);
            const auto state = xcb::await<xcb_get_property_reply_t>(connection_, child.state, deadline, outcome);
            if (outcome == xcb::WaitOutcome::timedOut) return;
            if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || exposed_.size() >= mostWindows)
                continue;
            const Exposed& parent = exposed_.at(child.parent);
            // Without a window manager every top-level window is an application's.
            const bool topLevelApplication =
                child.parent == root && (attributes->override_redirect || wmState == XCB_ATOM_NONE);
            const bool application = parent.applicationDraws || topLevelApplication ||
                                     (state && state->type != XCB_ATOM_NONE);
            const QPoint origin = parent.origin + QPoint(geometry->x + geometry->border_width,
                                                         geometry->y + geometry->border_width);
            xcb_change_window_attributes(connection_, child.window, XCB_CW_EVENT_MASK, exposures);
            exposed_[child.window] = {origin, application};
            // The root's damage hears the server's fills but not an application's own drawing,
            // which is reported on the window it draws in.
            if (application) {
                windowDamages_.push_back(xcb_generate_id(connection_));
                xcb_damage_create(connection_, windowDamages_.back(), child.window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            }
            next.push_back(child.window);
        }
        level = std::move(next);
    }
    // The exposures are heard before any window leaves.
    xcb::sync(connection_, deadline);
}

void ExposureWatch::discardEvents() {
    while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    }
}

ExposureWatch::~ExposureWatch() {
    if (!damage_) return;
    // Windows gone meanwhile give errors that nobody reads.
    const uint32_t none[] = {0};
    for (const auto& [window, exposed] : exposed_)
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, none);
    for (const std::uint32_t damage : windowDamages_) xcb_damage_destroy(connection_, damage);
    xcb_damage_destroy(connection_, damage_);
    xcb_flush(connection_);
    // Reports sent before the damage went are of no use to anyone.
    discardEvents();
}

bool ExposureWatch::waitUntilRedrawn(const QRegion& region, std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    if (!watching_) {
        std::this_thread::sleep_until(end);
        return false;
    }
    QRegion waiting = region;
    Clock::time_point lastDrawn = Clock::now();
    for (;;) {
        while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            if ((event->response_type & 0x7f) == XCB_EXPOSE) {
                // What the server filled of an application's window so far was its background:
                // that part is drawn only once the application draws it after this.
                const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event.get());
                const auto found = exposed_.find(expose->window);
                if (found == exposed_.end() || !found->second.applicationDraws) continue;
                const QRegion again =
                    region & QRect(found->second.origin + QPoint(expose->x, expose->y), QSize(expose->width, expose->height));
                if (again.isEmpty()) continue;
                waiting += again;
                lastDrawn = Clock::now();
                continue;
            }
            if ((event->response_type & 0x7f) != damageEvent_) continue;
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
            const auto drawn = exposed_.find(notify->drawable);
            const QPoint origin = drawn == exposed_.end() ? QPoint(0, 0) : drawn->second.origin;
            const QRect area(origin + QPoint(notify->area.x, notify->area.y), QSize(notify->area.width, notify->area.height));
            if (!region.intersects(area)) continue;
            waiting -= area;
            lastDrawn = Clock::now();
        }
        const Clock::time_point now = Clock::now();
        if (waiting.isEmpty() && now - lastDrawn >= quiet) return true;
        if (now >= end || xcb_connection_has_error(connection_)) return false;
        const Clock::time_point wake = waiting.isEmpty() ? std::min(end, lastDrawn + quiet) : end;
        const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&descriptor, 1, int(timeout));
    }
}

} // namespace zentrope::platform

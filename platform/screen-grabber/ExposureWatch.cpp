#include "ExposureWatch.h"

#include "XcbConnection.h"

#include <xcb/damage.h>

#include <poll.h>

#include <algorithm>
#include <thread>

namespace zentrope::platform {

using Clock = std::chrono::steady_clock;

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
    // A new damage reports its whole window at once; those reports came before the round
    // trip's answer, and say nothing about drawing.
    discardEvents();
}

void ExposureWatch::discardEvents() {
    while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    }
}

ExposureWatch::~ExposureWatch() {
    if (!damage_) return;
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
            if ((event->response_type & 0x7f) != damageEvent_) continue;
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
            const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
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

/*
 * Asks the X server, over Qt's connection, for its active monitors and turns each into a name, its
 * atom and a pixel rectangle. The monitor request came with RandR 1.5, so randrMonitors() first
 * checks the connection, the root window and the version. If one of these checks or the request
 * itself fails, the list is empty, and identify() then numbers displays by their place in Qt's
 * list.
 */
#include "RandrMonitors.h"

#include "XcbConnection.h"

#include <xcb/randr.h>

namespace zentrope::platform {

namespace {

QString atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    xcb::Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply) return {};
    // The name in the reply has no terminating zero, so its length must be passed along.
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

bool hasMonitors(xcb_connection_t* connection) {
    // xcb caches this answer and owns it, so it is not wrapped in Reply.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present) return false;
    xcb::Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

} // namespace

std::vector<RandrMonitor> randrMonitors() {
    xcb_connection_t* connection = xcb::qtConnection();
    const xcb_window_t root = xcb::qtRootWindow();
    if (!connection || !root || !hasMonitors(connection)) return {};
    xcb::Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply) return {};
    std::vector<RandrMonitor> result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* monitor = it.data;
        result.push_back({atomName(connection, monitor->name), monitor->name,
                          QRect(monitor->x, monitor->y, monitor->width, monitor->height)});
    }
    return result;
}

} // namespace zentrope::platform

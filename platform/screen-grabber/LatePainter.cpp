/*
 * Shows a window on its own X connection and repaints it from a thread, a set delay after each
 * batch of expose events. The constructor sets up the window and its graphics context, then starts
 * run(), which calls fill() and counts the paints. Callers read the count and the geometry from
 * their own thread; the stop flag and the count are atomic, and the destructor joins the thread
 * before the connection goes.
 */
#include "LatePainter.h"

#include "XcbConnection.h"

#include <poll.h>

namespace zentrope::platform {

LatePainter::LatePainter(const QRect& rect, Paint paint) : connection_(xcb::Connection::open()), paint_(std::move(paint)) {
    xcb_connection_t* c = connection_->get();
    window_ = xcb_generate_id(c);
    // The first value is read as a pixel or as a pixmap, so this choice must match the one in the
    // mask below. Expose events are selected at creation, so the first map cannot slip past.
    const uint32_t attributes[] = {paint_.background ? 0xff000000u | paint_.background->rgb() : uint32_t(XCB_BACK_PIXMAP_NONE),
                                   XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_->root(), int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, (paint_.background ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_EVENT_MASK,
                      attributes);
    uint32_t hints[18] = {1 | 2, uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);
    xcb_map_window(c, window_);
    xcb_flush(c);
    // Started last, because run() reads the window and context ids without a lock.
    thread_ = std::thread([this] { run(); });
}

LatePainter::~LatePainter() {
    // Seen after the current pass, which may still include a poll of 10 ms, the paint delay and a
    // fill.
    stop_ = true;
    thread_.join();
}

QRect LatePainter::inside() const {
    xcb_connection_t* c = connection_->get();
    xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
    xcb::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window_, connection_->root(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

void LatePainter::run() {
    xcb_connection_t* c = connection_->get();
    while (!stop_) {
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        // The timeout bounds how long a stop goes unseen. The queue is read even after a timeout,
        // since inside() may already have pulled events off the socket while it waited for its
        // replies.
        poll(&descriptor, 1, 10);
        bool exposed = false;
        // Draining the queue turns several exposures into one paint. The mask drops the bit that
        // marks events sent by a client.
        while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)})
            exposed |= (event->response_type & 0x7f) == XCB_EXPOSE;
        if (!exposed) continue;
        // Exposures that arrive during the delay stay queued and cause another paint.
        std::this_thread::sleep_for(paint_.delay);
        fill(paint_.colour);
        // Counted after fill() has waited for the server, not when the drawing is merely queued.
        ++paints_;
    }
}

void LatePainter::fill(QColor colour) {
    xcb_connection_t* c = connection_->get();
    const uint32_t foreground[] = {0xff000000u | colour.rgb()};
    xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, foreground);
    // Larger than the window on purpose: the server clips it, so the size need not be asked.
    const xcb_rectangle_t all{0, 0, 0x7fff, 0x7fff};
    xcb_poly_fill_rectangle(c, window_, gc_, 1, &all);
    xcb::sync(c, xcb::deadlineFromNow());
}

} // namespace zentrope::platform

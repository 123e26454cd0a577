/*
 * Uploads a picture to the X server once and shows it in a window that the client repaints itself.
 * The constructor makes the pixmap, then the window and its properties, and maps it last. After
 * that, serveUntilEndOf answers each Expose event by copying the uncovered rectangle from the
 * pixmap, so the pixels are not sent again. Check isValid after construction, because a failed
 * connection leaves the resource ids at zero.
 */
#include "DesktopFixture.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// there is no reply. Each call waits for a round trip.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

DesktopFixture::DesktopFixture(const QImage& image) : connection_(xcb_connect(nullptr, nullptr)) {
    // xcb_connect returns an object even when it fails, and the setup read below needs a working
    // connection.
    if (!isValid()) return;
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    picture_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, screen.root_depth, picture_, screen.root, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    gc_ = xcb_generate_id(connection_);
    // Without this, each copy from the pixmap would send an event back to the client.
    const uint32_t noExposures[] = {0};
    xcb_create_gc(connection_, gc_, picture_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    // In bands that stay well below the server's request size limit.
    constexpr int band = 32;
    for (int y = 0; y < pixels.height(); y += band) {
        // A height of 1080 gives 33 bands of 32 rows and a last one of 24.
        const int rows = std::min(band, pixels.height() - y);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, picture_, gc_, uint16_t(pixels.width()), uint16_t(rows), 0,
                      int16_t(y), 0, screen.root_depth, uint32_t(pixels.bytesPerLine() * rows), pixels.constScanLine(y));
    }
    window_ = xcb_generate_id(connection_);
    // The values must stand in the order of their mask bits, lowest first.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen.root, 0, 0, uint16_t(pixels.width()),
                      uint16_t(pixels.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t type = atom(connection_, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = atom(connection_, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    // A position and size the user gave, which the manager keeps.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2; // USPosition | USSize
    hints[3] = uint32_t(pixels.width());
    hints[4] = uint32_t(pixels.height());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
    // The properties are set by now, since a window manager reads them when the window is mapped.
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
}

DesktopFixture::~DesktopFixture() {
    if (!connection_) return;
    xcb_disconnect(connection_);
}

bool DesktopFixture::isValid() const { return connection_ && !xcb_connection_has_error(connection_); }

void DesktopFixture::drawExposed(const xcb_expose_event_t& expose) const {
    xcb_copy_area(connection_, picture_, window_, gc_, int16_t(expose.x), int16_t(expose.y), int16_t(expose.x),
                  int16_t(expose.y), expose.width, expose.height);
}

void DesktopFixture::serveUntilEndOf(int input, const std::function<void()>& shown) {
    pollfd watched[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {input, POLLIN, 0}};
    bool drawn = false;
    std::function<void()> announce = shown;
    while (isValid()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit only marks events that a client sent, so it is masked off.
            if ((event->response_type & 0x7f) == XCB_EXPOSE) {
                drawExposed(*reinterpret_cast<const xcb_expose_event_t*>(event));
                drawn = true;
            }
            std::free(event);
        }
        xcb_flush(connection_);
        if (drawn && announce) {
            // The server handles requests in order, so this reply shows that the copies before it
            // are done.
            xcb_get_input_focus_reply_t* synced = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
            std::free(synced);
            std::exchange(announce, nullptr)();
        }
        if (poll(watched, 2, -1) < 0) return;
        // A closed pipe sets POLLHUP, so any flag leads to the read, whose 0 ends the loop; bytes
        // that do arrive are dropped.
        if (watched[1].revents) {
            char buffer[256];
            if (read(input, buffer, sizeof buffer) <= 0) return;
        }
    }
}

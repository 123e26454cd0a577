/*
 * Makes a window on an X connection of its own and lets tests watch, raise and recolour it. One
 * constructor sends hints, a title and a class to a window the manager places; the other uploads
 * an image as the background of a window the manager leaves alone. In both, the server paints from
 * stored backgrounds, so no event loop runs here. Tests check isValid() first, since the other
 * calls use the connection directly, and for a managed window then use waitUntilShown() before
 * relying on clientFrame().
 */
#include "ForeignTestWindow.h"

#include "XcbConnection.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace zentrope::platform {

struct ForeignTestWindow::Private {
    std::unique_ptr<xcb::Connection> connection;
    xcb_window_t window = 0;

    // Needs an open connection; when opening failed, the constructors return before they get here.
    xcb_connection_t* c() const { return connection->get(); }

    uint32_t pixel(const QColor& colour) const {
        // Packs the colour as 0xffRRGGBB: red 18, green 52, blue 86 gives 0xff123456. The top byte
        // is opaque alpha where the window's depth has 32 bits.
        return 0xff000000u | (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
    }
    xcb_window_t createWindow(xcb_window_t parent, const QRect& rect, const QColor& colour) const {
        const xcb_window_t id = xcb_generate_id(c());
        const uint32_t values[] = {pixel(colour)};
        // Depth and visual come from the parent, so the areas match the window that holds them.
        // The position is relative to the parent: root pixels for the top-level window, window
        // pixels for an area.
        xcb_create_window(c(), XCB_COPY_FROM_PARENT, id, parent, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        return id;
    }
    void setText(xcb_atom_t property, xcb_atom_t type, const QByteArray& bytes) const {
        // Format 8 makes the length a count of bytes, so zero bytes inside the value are kept.
        xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, property, type, 8, uint32_t(bytes.size()), bytes.constData());
    }
    // WM_NORMAL_HINTS with a user-given position and size, so the manager keeps them.
    void setPositionHints(const QRect& frame) const {
        // The property is 18 words of 32 bits: flags, then x, y, width and height. A frame of
        // 300x200 at 100,50 gives 3, 100, 50, 300, 200, and the rest stay zero.
        uint32_t hints[18] = {};
        hints[0] = 1 | 2; // USPosition | USSize
        hints[1] = uint32_t(frame.x());
        hints[2] = uint32_t(frame.y());
        hints[3] = uint32_t(frame.width());
        hints[4] = uint32_t(frame.height());
        xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            hints);
    }
};

// Without a connection the window id stays 0 and isValid() is false.
ForeignTestWindow::ForeignTestWindow(const QRect& requestedFrame, QColor background, const std::vector<Area>& areas,
                                     const QString& title, const QString& className)
    : d(std::make_unique<Private>()) {
    d->connection = xcb::Connection::open();
    if (!d->connection) return;
    d->window = d->createWindow(d->connection->root(), requestedFrame, background);
    // Areas are mapped before their parent, so they stay unseen until the window itself is mapped
    // and then appear with it.
    for (const Area& area : areas) xcb_map_window(d->c(), d->createWindow(d->window, area.rect, area.colour));
    d->setText(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title.toLatin1());
    // WM_CLASS holds two zero-terminated strings, the instance and then the class: "Demo" becomes
    // "demo", a zero, "Demo", a zero, 10 bytes in all.
    const QByteArray wmClass = className.toLatin1().toLower() + '\0' + className.toLatin1() + '\0';
    d->setText(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    d->setPositionHints(requestedFrame);
    // Mapped last, so that the manager finds the title, class and hints in place when it handles
    // the map.
    xcb_map_window(d->c(), d->window);
    // Only sends the requests; waitUntilShown() does the waiting.
    xcb_flush(d->c());
}

ForeignTestWindow::ForeignTestWindow(const QImage& image, QPoint origin) : d(std::make_unique<Private>()) {
    d->connection = xcb::Connection::open();
    if (!d->connection) return;
    // Four bytes per pixel leave no padding at the end of a row, so rows can be sent as they lie
    // in memory.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const xcb_screen_t& screen = d->connection->screen();
    const xcb_pixmap_t pixmap = xcb_generate_id(d->c());
    xcb_create_pixmap(d->c(), screen.root_depth, pixmap, screen.root, uint16_t(pixels.width()), uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(d->c());
    xcb_create_gc(d->c(), gc, pixmap, 0, nullptr);
    // In bands that stay well below the server's request size limit.
    constexpr int band = 32;
    // A height of 70 goes out as bands of 32, 32 and 6 rows.
    for (int y = 0; y < pixels.height(); y += band) {
        const int rows = std::min(band, pixels.height() - y);
        xcb_put_image(d->c(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()), uint16_t(rows), 0,
                      int16_t(y), 0, screen.root_depth, uint32_t(pixels.bytesPerLine() * rows), pixels.constScanLine(y));
    }
    xcb_free_gc(d->c(), gc);
    d->window = xcb_generate_id(d->c());
    // The values must follow the order of the mask's bits: background pixmap first, then
    // override-redirect, which keeps the manager away.
    const uint32_t values[] = {pixmap, 1};
    xcb_create_window(d->c(), XCB_COPY_FROM_PARENT, d->window, screen.root, int16_t(origin.x()), int16_t(origin.y()),
                      uint16_t(pixels.width()), uint16_t(pixels.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    // The server keeps the pixels for as long as the window's background uses them, so the id can
    // go now.
    xcb_free_pixmap(d->c(), pixmap);
    xcb_map_window(d->c(), d->window);
    xcb::sync(d->c(), xcb::deadlineFromNow());
}

ForeignTestWindow::~ForeignTestWindow() {
    if (!d->connection) return;
    // Takes the area windows with it. The sync lets the server handle this before the connection
    // is closed.
    xcb_destroy_window(d->c(), d->window);
    xcb::sync(d->c(), xcb::deadlineFromNow());
}

// The connection may fail after it was opened, so its state is asked at each call.
bool ForeignTestWindow::isValid() const { return d->connection && !d->connection->hasError(); }

std::uint32_t ForeignTestWindow::id() const { return d->window; }

bool ForeignTestWindow::waitUntilShown(int timeoutMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    QRect previous;
    int stable = 0;
    while (std::chrono::steady_clock::now() < end) {
        xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(d->c(), xcb_get_window_attributes(d->c(), d->window), nullptr));
        const QRect frame = clientFrame();
        // Viewable, and in the same place for a few looks: the manager has finished placing it.
        stable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && frame == previous ? stable + 1 : 0;
        if (stable >= 3) return true;
        previous = frame;
        QThread::msleep(30);
    }
    return false;
}

// A managed window's own geometry is relative to the manager's frame, so only the size is taken
// from it; the position comes from translating the window's corner to the root. Empty when either
// reply is missing.
QRect ForeignTestWindow::clientFrame() const {
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(d->c(), xcb_get_geometry(d->c(), d->window), nullptr));
    xcb::Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        d->c(), xcb_translate_coordinates(d->c(), d->window, d->connection->root(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

void ForeignTestWindow::raise() {
    const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(d->c(), d->window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Waits for the server only; a window manager that intercepts the request may restack later.
    xcb::sync(d->c(), xcb::deadlineFromNow());
}

void ForeignTestWindow::fill(QColor colour) {
    const uint32_t values[] = {d->pixel(colour)};
    xcb_change_window_attributes(d->c(), d->window, XCB_CW_BACK_PIXEL, values);
    // A new background shows only once something is cleared. Zero width and height reach to the
    // window's far edges, and child windows are left out of the clearing.
    xcb_clear_area(d->c(), 0, d->window, 0, 0, 0, 0);
    xcb_flush(d->c());
}

} // namespace zentrope::platform

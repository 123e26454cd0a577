#pragma once

#include <QImage>

#include <xcb/xcb.h>

#include <functional>

// A desktop as desktop environments draw one: a window of the desktop type, which the window
// manager keeps below every other and leaves undecorated, showing a picture that its own client
// draws again whenever part of it is uncovered (its background is none, so the server fills
// nothing). Windows shown over it stay over it, as on a real desktop.
class DesktopFixture {
public:
    explicit DesktopFixture(const QImage& picture);
    ~DesktopFixture();
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    bool isValid() const;
    // Draws what is uncovered until `input` reaches its end or the connection breaks; `shown`
    // is called once the picture was first drawn.
    void serveUntilEndOf(int input, const std::function<void()>& shown);

private:
    void drawExposed(const xcb_expose_event_t& expose) const;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_pixmap_t picture_ = 0;
    xcb_gcontext_t gc_ = 0;
};

#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

// Keys pressed through the display's XTest extension, as a keyboard presses them: no program
// starts for each press, so what is timed after a press is the receiver's own work.
class XTestKeyboard {
public:
    XTestKeyboard();
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool isValid() const;
    // The key that types the keysym without a shift level; none when the layout has no such key.
    std::optional<xcb_keycode_t> keycode(xcb_keysym_t keysym) const;
    // Presses the modifiers and waits until the server has taken them, so that a later press
    // finds them held.
    void hold(const std::vector<xcb_keycode_t>& modifiers);
    // Presses and releases the key, then lets go of what `hold` pressed; returns once sent.
    void tapAndRelease(xcb_keycode_t key);

private:
    void send(std::uint8_t type, xcb_keycode_t key);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::vector<xcb_keycode_t> held_;
};

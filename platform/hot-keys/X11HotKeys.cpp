/*
 * Grabs keys on the X server and turns the key events that come back into handler calls.
 * Installing the handler and registering a key both go through connect(), which opens or reopens
 * the connection, looks up the NumLock bit and starts the notifier. A registration grabs a key
 * once per lock state but is stored once in grabs_, with its plain modifiers. readEvents() drains
 * the queue and drops repeats, and keyPressed() removes the lock bits from a press before looking
 * for its entry in grabs_.
 */
#include "X11HotKeys.h"

#include "Dispatch.h"
#include "MacKeys.h"
#include "XcbConnection.h"
#include "ZentropeLogging.h"

#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

ZENTROPE_LOGGING_CATEGORY(lcHotKeys, "hotkeys")

namespace zentrope::platform {

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;

// The modifier bit that carries NumLock on this server (0 when no key is NumLock).
std::uint16_t findNumLockMask(xcb_connection_t* connection) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return 0;
    xcb::Reply<xcb_keycode_t> numLockKeycodes(xcb_key_symbols_get_keycode(symbols, numLockKeysym));
    xcb_key_symbols_free(symbols);
    if (!numLockKeycodes) return 0;

    xcb::WaitOutcome outcome;
    auto mapping = xcb::await<xcb_get_modifier_mapping_reply_t>(connection, xcb_get_modifier_mapping(connection),
                                                                xcb::deadlineFromNow(), outcome);
    if (!mapping) return 0;
    const xcb_keycode_t* modifierKeycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The table has eight rows, one per modifier bit, each with perModifier keycodes. With 4 per
    // row, a NumLock keycode at position 17 lies in row 4, and the mask is 1 << 4 = 0x10.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            xcb_keycode_t keycode = modifierKeycodes[modifier * perModifier + index];
            // Zero marks an unused slot in a row.
            if (keycode == 0) continue;
            for (const xcb_keycode_t* numLock = numLockKeycodes.get(); *numLock != XCB_NO_SYMBOL; ++numLock) {
                if (*numLock == keycode) return static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return 0;
}

} // namespace

// The shared cell holds a pointer to this object. Queued reads keep only a weak reference to it,
// so they can tell that the object is gone.
X11HotKeys::X11HotKeys() : self_(std::make_shared<X11HotKeys*>(this)) {}

X11HotKeys::~X11HotKeys() {
    *self_ = nullptr;
    notifier_.reset();
}

// Command becomes X's Control and Control becomes Mod4, so the names do not match across the two
// sides. For example 0x300, Command with Shift, gives Control and Shift.
std::uint16_t X11HotKeys::xModifiers(std::uint32_t modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & commandKey) mask |= MacKeys::xControlMask;
    if (modifiers & optionKey) mask |= MacKeys::xMod1Mask;
    if (modifiers & controlKey) mask |= MacKeys::xMod4Mask;
    if (modifiers & shiftKey) mask |= MacKeys::xShiftMask;
    if (modifiers & capsLockKey) mask |= MacKeys::xLockMask;
    return mask;
}

bool X11HotKeys::connect() {
    if (connection_ && !connection_->hasError()) return true;
    notifier_.reset();
    // The server drops a client's grabs when its connection ends, so these entries no longer stand
    // for anything. The hot keys have to be registered again; the handler stays installed.
    grabs_.clear();
    connection_ = xcb::Connection::open();
    if (!connection_) return false;
    numLockMask_ = findNumLockMask(connection_->get());
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->get()), QSocketNotifier::Read);
    // The notifier is also the context object, so the lambda is disconnected when the notifier is
    // destroyed.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    return true;
}

std::int32_t X11HotKeys::installHandler(PressHandler handler) {
    if (!connect()) {
        qCWarning(lcHotKeys) << "Global shortcuts are off: the X server cannot be reached.";
        return noDisplayStatus;
    }
    handler_ = std::move(handler);
    return 0;
}

void X11HotKeys::removeHandler() {
    // The grabs stay in place; presses are still read, and keyPressed() drops them.
    handler_ = nullptr;
}

std::vector<std::uint16_t> X11HotKeys::lockVariants(std::uint16_t modifiers) const {
    std::vector<std::uint16_t> variants{modifiers};
    auto addVariant = [&variants](std::uint16_t extra) {
        // The count is taken before the loop because the loop appends to the same vector. Each
        // call doubles the list: a plain Control becomes Control and Control+Lock, then both again
        // with NumLock, four in total.
        const std::size_t count = variants.size();
        for (std::size_t index = 0; index < count; ++index) variants.push_back(variants[index] | extra);
    };
    // A shortcut that names Caps Lock needs Lock; the others work with it on or off.
    if (!(modifiers & MacKeys::xLockMask)) addVariant(MacKeys::xLockMask);
    if (numLockMask_ != 0 && !(modifiers & numLockMask_)) addVariant(numLockMask_);
    return variants;
}

std::int32_t X11HotKeys::registerHotKey(std::uint32_t identifier, std::uint32_t macKeyCode, std::uint32_t modifiers) {
    // This happens before the checks below, so when the new registration fails the old one under
    // this identifier is gone as well.
    unregisterHotKey(identifier);
    std::optional<std::uint32_t> keycode = MacKeys::xKeycode(macKeyCode);
    // X keycodes fit in one byte, and the grab stores them as such.
    if (!keycode || *keycode > 255) return noSuchKeyStatus;
    if (!connect()) return noDisplayStatus;

    xcb_connection_t* connection = connection_->get();
    const Grab grab{static_cast<std::uint8_t>(*keycode), xModifiers(modifiers)};
    const std::vector<std::uint16_t> variants = lockVariants(grab.modifiers);
    // The requests are all sent before the first is checked, which avoids waiting for the server
    // once per variant.
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t variant : variants) {
        cookies.push_back(xcb_grab_key_checked(connection, 1, connection_->root(), variant, grab.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::int32_t status = 0;
    for (xcb_void_cookie_t cookie : cookies) {
        xcb::Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        // The first error is the one reported. BadAccess has the code 10, which is keyTakenStatus.
        if (error && status == 0) status = error->error_code;
    }
    // Checking the grabs may have read pending presses off the socket.
    scheduleRead();
    if (status != 0) {
        // A partial grab would fire only in some lock states; release all of it.
        ungrab(grab, variants);
        return status;
    }
    grabs_[identifier] = grab;
    return 0;
}

void X11HotKeys::ungrab(const Grab& grab, const std::vector<std::uint16_t>& variants) {
    if (!connection_ || connection_->hasError()) return;
    for (std::uint16_t variant : variants) xcb_ungrab_key(connection_->get(), grab.keycode, connection_->root(), variant);
    // No reply is awaited here, so without the flush the requests could sit in the output buffer
    // and the keys stay grabbed.
    xcb_flush(connection_->get());
}

void X11HotKeys::unregisterHotKey(std::uint32_t identifier) {
    auto found = grabs_.find(identifier);
    if (found == grabs_.end()) return;
    const Grab grab = found->second;
    grabs_.erase(found);
    // Gives the same variants that were grabbed: the NumLock mask changes only in connect(), which
    // clears grabs_ first.
    ungrab(grab, lockVariants(grab.modifiers));
}

// Events that xcb has already moved into its own queue no longer make the socket readable, so the
// notifier would stay silent until more data came. The read is queued on the main thread rather
// than done at once, so the handler does not run in the middle of a registration.
void X11HotKeys::scheduleRead() {
    std::weak_ptr<X11HotKeys*> weak = self_;
    mainAsync([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->readEvents();
    });
}

void X11HotKeys::readEvents() {
    if (!connection_) return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_->get())) {
        xcb::Reply<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client and is not part of the type.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE) {
            auto* release = reinterpret_cast<xcb_key_release_event_t*>(event.get());
            lastRelease_ = {release->detail, release->time};
        } else if (type == XCB_KEY_PRESS) {
            auto* press = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            // A held key repeats as a release and a press at the same moment; a hot key fires
            // once per press.
            const bool repeat = lastRelease_ && lastRelease_->first == press->detail && lastRelease_->second == press->time;
            // A release is compared with the next press only, whether or not that press was a
            // repeat.
            lastRelease_.reset();
            if (!repeat) keyPressed(press->detail, press->state);
        }
    }
    if (connection_->hasError()) {
        qCWarning(lcHotKeys) << "The connection for global shortcuts broke; they stay off until they are registered again.";
        // A broken socket can go on reporting itself as readable, which would wake the notifier
        // again and again.
        notifier_.reset();
    }
}

void X11HotKeys::keyPressed(std::uint8_t keycode, std::uint16_t state) const {
    if (!handler_) return;
    constexpr std::uint16_t keyboardModifiers = 0xff;
    for (const auto& [identifier, grab] : grabs_) {
        if (grab.keycode != keycode) continue;
        std::uint16_t ignored = numLockMask_;
        if (!(grab.modifiers & MacKeys::xLockMask)) ignored |= MacKeys::xLockMask;
        // The low eight bits are the keyboard modifiers; the mouse buttons lie above them. The
        // rest must match exactly: a grab of Control fires with NumLock on, but not with Shift
        // held too.
        if ((state & keyboardModifiers & ~ignored) == grab.modifiers) {
            // The search ends with this call, so a handler that registers or unregisters keys does
            // not disturb a running loop over grabs_.
            handler_(identifier);
            return;
        }
    }
}

} // namespace zentrope::platform

#pragma once

// Small helpers for talking to the X server over xcb, shared by the X11 implementations of the
// platform services. Only platform code includes this header.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrope::platform::xcb {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// An xcb reply, freed with free() as xcb wants.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

using Deadline = std::chrono::steady_clock::time_point;

// Every wait for the X server is bounded by this.
inline constexpr std::chrono::seconds serverTimeout{10};
inline Deadline deadlineFromNow() { return std::chrono::steady_clock::now() + serverTimeout; }

enum class WaitOutcome { reply, failed, timedOut };

// Waits until the reply (or the error) of one request arrives, the deadline passes or the
// connection breaks. A request that fails or a broken connection give `failed`. After
// `timedOut` the connection is out of step and should be dropped.
void* awaitReply(xcb_connection_t* connection, unsigned int sequence, Deadline deadline, WaitOutcome& outcome);

template <typename R, typename Cookie>
Reply<R> await(xcb_connection_t* connection, Cookie cookie, Deadline deadline, WaitOutcome& outcome) {
    return Reply<R>(static_cast<R*>(awaitReply(connection, cookie.sequence, deadline, outcome)));
}

// Waits until the server has processed every request sent so far on the connection (a
// GetInputFocus round trip).
WaitOutcome sync(xcb_connection_t* connection, Deadline deadline);

// The child of the root that holds the window: the window manager's frame, or the window
// itself when it has none. None when the window is gone or the server did not answer in time.
// The deadline is given or left out as for compositingManagerRuns: never poll Qt's connection.
std::optional<xcb_window_t> topLevelAncestor(xcb_connection_t* connection, xcb_window_t window,
                                             std::optional<Deadline> deadline);

// The selection a compositing manager of DISPLAY's default screen owns: _NET_WM_CM_S<screen>.
std::string compositingSelection();

// Whether a compositing manager runs: someone owns compositingSelection() on the connection's
// server. On Qt's connection (main thread) give no deadline: Qt's reader thread takes replies
// off the socket, and only xcb's blocking wait wakes for them. On a private connection the
// wait ends at the deadline, and no answer counts as no manager.
bool compositingManagerRuns(xcb_connection_t* connection, std::optional<Deadline> deadline);

// The atoms of those names, asked for together so that they cost one round trip; XCB_ATOM_NONE
// for each the server did not answer, or, with `onlyIfExists`, that nobody has named yet. The
// deadline is given or left out as for compositingManagerRuns.
std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, std::initializer_list<std::string_view> names,
                              std::optional<Deadline> deadline, bool onlyIfExists = false);
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name, std::optional<Deadline> deadline,
                bool onlyIfExists = false);

// Asks the window manager for a change to a window (an EWMH client message sent to the root
// window), with up to five 32-bit items of data. Not flushed.
void sendToManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                   std::initializer_list<std::uint32_t> data);

// A private connection to the X server named by DISPLAY, for work off the main thread.
class Connection {
public:
    // None when the server cannot be reached or did not answer within `serverTimeout`;
    // `outcome`, when given, tells which (`timedOut` or `failed`).
    static std::unique_ptr<Connection> open(WaitOutcome* outcome = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }
    bool hasError() const { return xcb_connection_has_error(connection_) != 0; }

private:
    Connection(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection), screen_(screen) {}
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

// Qt's own connection when the application runs on X11, else null. Main thread only.
xcb_connection_t* qtConnection();
// The root window of Qt's connection's default screen (0 when there is none).
xcb_window_t qtRootWindow();

} // namespace zentrope::platform::xcb

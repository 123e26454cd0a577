/*
 * Lists the desktop's windows, and finds the process behind one, by asking the X server over a
 * connection kept between calls. A listing gets the atoms, then the stacking order, then sends the
 * requests for all windows before it reads the first window's replies, so the wait does not grow
 * by a round trip for each window. A `Session` carries one deadline through all the waits of a
 * call. Both public queries hold the mutex from start to end because they share the connection,
 * and a timeout discards it so that the next call opens a new one.
 */
#include "X11WindowList.h"

#include "ScreenCoordinates.h"
#include "XcbConnection.h"

#include <xcb/res.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <ranges>
#include <string_view>

namespace zentrope::platform {

namespace {

using xcb::WaitOutcome;

// The values index both `atomNames` and `Atoms`, so a new atom needs the same place here and in
// the names; `atomCount` has to stay last.
enum Atom {
    clientListStacking, wmPid, wmName, utf8String, frameExtents, windowType, wmState,
    typeNormal, typeDialog, typeDesktop, typeDock, stateHidden, stateAbove, stateBelow, atomCount
};
constexpr std::array<std::string_view, atomCount> atomNames{
    "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW"};
using Atoms = std::array<xcb_atom_t, atomCount>;

// Layers of the windows that are not ordinary ones, after the window levels of other systems.
constexpr int desktopLayer = -2000;
constexpr int belowLayer = -1;
constexpr int floatingLayer = 3;
constexpr int dockLayer = 20;
constexpr uint32_t maximumFrameExtent = 32767; // X coordinates are 16-bit signed

// A failed wait ends the whole listing; `outcome` keeps the first failure.
struct Session {
    // Borrowed from `connection_`, so it must not be used once that is reset.
    xcb_connection_t* connection;
    // A fixed moment, not a time for each wait: many slow replies together cannot exceed it.
    xcb::Deadline deadline;
    // `reply` stands for no failure. Only a timeout is recorded; a null reply without one leaves
    // this unchanged, which lets callers tell a window that is gone from a server that has stopped
    // answering.
    WaitOutcome failure = WaitOutcome::reply;

    template <typename R, typename Cookie>
    xcb::Reply<R> await(Cookie cookie) {
        WaitOutcome outcome;
        auto reply = xcb::await<R>(connection, cookie, deadline, outcome);
        if (outcome == WaitOutcome::timedOut) failure = outcome;
        return reply;
    }
    bool timedOut() const { return failure == WaitOutcome::timedOut; }

    // Only sends the request; the cookie has to be awaited later. `longs` counts units of 32 bits,
    // so the default reads at most 4096 bytes and a longer value is cut. Any property type is
    // accepted, which leaves it to the reader to check type and format.
    xcb_get_property_cookie_t property(xcb_window_t window, xcb_atom_t atom, uint32_t longs = 1024) {
        return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    }
};

// Sends all the names before the first wait, so fourteen atoms cost about one round trip. Atoms
// the server does not know are created, so a missing reply means a real failure and ends the
// listing.
std::optional<Atoms> internAtoms(Session& session) {
    std::array<xcb_intern_atom_cookie_t, atomCount> cookies;
    for (std::size_t i = 0; i < atomCount; ++i)
        cookies[i] = xcb_intern_atom(session.connection, 0, uint16_t(atomNames[i].size()), atomNames[i].data());
    Atoms atoms{};
    for (std::size_t i = 0; i < atomCount; ++i) {
        auto reply = session.await<xcb_intern_atom_reply_t>(cookies[i]);
        if (!reply) return std::nullopt;
        atoms[i] = reply->atom;
    }
    return atoms;
}

// Views a property's value as items of type `T` without copying, so the span is valid only while
// the reply lives. A null reply, an unset property or a format other than the size of `T` gives an
// empty span. The length is in bytes: 16 bytes of `uint32_t` are 4 values.
template <typename T>
std::span<const T> values(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != sizeof(T) * 8) return {};
    return {static_cast<const T*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)) / sizeof(T)};
}

// Takes the text up to the first zero byte and decodes it by the type the property names: UTF-8
// for that atom, otherwise Latin-1.
QString text(const xcb_get_property_reply_t* reply, xcb_atom_t utf8) {
    const auto bytes = values<char>(reply);
    // Also covers a null reply, which must not get as far as `reply->type`.
    if (bytes.empty()) return {};
    std::string_view view(bytes.data(), bytes.size());
    if (const auto end = view.find('\0'); end != view.npos) view = view.substr(0, end);
    const auto size = qsizetype(view.size());
    return reply->type == utf8 ? QString::fromUtf8(view.data(), size) : QString::fromLatin1(view.data(), size);
}

// WM_CLASS holds the instance name and then the class name, each ending in a zero byte.
QString className(const xcb_get_property_reply_t* reply) {
    const auto bytes = values<char>(reply);
    const std::string_view all(bytes.data(), bytes.size());
    // For "xterm\0XTerm\0" the split is at 5, the rest is "XTerm\0" and the result "XTerm".
    // Without a zero byte the whole value is used, and an empty class falls back to the instance
    // name.
    const auto split = all.find('\0');
    if (split == all.npos) return QString::fromLatin1(all.data(), qsizetype(all.size()));
    std::string_view name = all.substr(split + 1);
    if (const auto end = name.find('\0'); end != name.npos) name = name.substr(0, end);
    if (name.empty()) name = all.substr(0, split);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The windows front to back: the window manager's clients, else the root's mapped children.
std::optional<std::vector<xcb_window_t>> stackedWindows(Session& session, xcb_window_t root, const Atoms& atoms) {
    auto stacking = session.await<xcb_get_property_reply_t>(session.property(root, atoms[clientListStacking], 65536));
    if (session.timedOut()) return std::nullopt;
    std::vector<xcb_window_t> result;
    if (stacking && stacking->type == XCB_ATOM_WINDOW) {
        const auto clients = values<xcb_window_t>(stacking.get());
        // The property lists windows from bottom to top, so it is copied in reverse. An empty list
        // counts as an answer too and does not lead to the search below.
        result.assign(clients.rbegin(), clients.rend());
        return result;
    }
    auto tree = session.await<xcb_query_tree_reply_t>(xcb_query_tree(session.connection, root));
    // Without a timeout a missing tree gives an empty list; the check for a broken connection at
    // the end of `windows` decides whether that was a failure.
    if (!tree) return session.timedOut() ? std::nullopt : std::optional(result);
    const std::span children(xcb_query_tree_children(tree.get()), std::size_t(xcb_query_tree_children_length(tree.get())));
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t child : children) cookies.push_back(xcb_get_window_attributes(session.connection, child));
    // Children come bottom to top as well, hence the walk from the end. XCB keeps replies until
    // they are claimed, so reading them in another order than they were asked for is fine.
    for (std::size_t i = children.size(); i-- > 0;) {
        auto attributes = session.await<xcb_get_window_attributes_reply_t>(cookies[i]);
        if (session.timedOut()) return std::nullopt;
        // Windows with `override_redirect` set, such as menus and tooltips, bypass the window
        // manager and are not listed.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
            result.push_back(children[i]);
    }
    return result;
}

// The unanswered requests of one window, filled by `request` and claimed once by `collect`.
struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid, netName, name, wmClass, extents, type, state, transientFor;
};

// Sends eleven requests and waits for none. The values must follow the order of the members of
// `Requests`: the property cookies share one type, so two that were swapped would still compile.
Requests request(Session& session, xcb_window_t window, xcb_window_t root, const Atoms& atoms) {
    xcb_connection_t* c = session.connection;
    return {xcb_get_window_attributes(c, window),
            xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, root, 0, 0),
            session.property(window, atoms[wmPid], 1),
            session.property(window, atoms[wmName]),
            session.property(window, XCB_ATOM_WM_NAME),
            session.property(window, XCB_ATOM_WM_CLASS),
            session.property(window, atoms[frameExtents], 4),
            session.property(window, atoms[windowType], 32),
            session.property(window, atoms[wmState], 32),
            session.property(window, XCB_ATOM_WM_TRANSIENT_FOR, 1)};
}

bool has(std::span<const xcb_atom_t> list, xcb_atom_t atom) { return std::ranges::find(list, atom) != list.end(); }

// The type decides before the state: a dock that is also kept above gets 20, not 3. Types other
// than normal, dialog, desktop and dock float. A window without a type is judged by its state
// alone, where above wins over below.
int layerOf(std::span<const xcb_atom_t> types, std::span<const xcb_atom_t> states, const Atoms& atoms) {
    if (!types.empty()) {
        // The first type the window names is its preferred one.
        const xcb_atom_t type = types.front();
        if (type == atoms[typeDesktop]) return desktopLayer;
        if (type == atoms[typeDock]) return dockLayer;
        if (type != atoms[typeNormal] && type != atoms[typeDialog]) return floatingLayer;
    }
    if (has(states, atoms[stateAbove])) return floatingLayer;
    if (has(states, atoms[stateBelow])) return belowLayer;
    return 0;
}

// None when the window went away while it was being read.
std::optional<WindowInfo> collect(Session& session, xcb_window_t window, const Requests& requests, const Atoms& atoms) {
    // Every reply is claimed before the first return, even for a window that is gone, so none is
    // left waiting in the connection.
    auto attributes = session.await<xcb_get_window_attributes_reply_t>(requests.attributes);
    auto geometry = session.await<xcb_get_geometry_reply_t>(requests.geometry);
    auto origin = session.await<xcb_translate_coordinates_reply_t>(requests.origin);
    auto pid = session.await<xcb_get_property_reply_t>(requests.pid);
    auto netName = session.await<xcb_get_property_reply_t>(requests.netName);
    auto name = session.await<xcb_get_property_reply_t>(requests.name);
    auto wmClass = session.await<xcb_get_property_reply_t>(requests.wmClass);
    auto extents = session.await<xcb_get_property_reply_t>(requests.extents);
    auto type = session.await<xcb_get_property_reply_t>(requests.type);
    auto state = session.await<xcb_get_property_reply_t>(requests.state);
    auto transientFor = session.await<xcb_get_property_reply_t>(requests.transientFor);
    // Only these three are required. A missing property reply reads as an unset property.
    if (!attributes || !geometry || !origin) return std::nullopt;

    WindowInfo info;
    info.id = window;
    // The origin is the window's own corner translated to the root; the position in `geometry` is
    // relative to the parent, which may be the window manager's frame.
    QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    if (const auto sides = values<uint32_t>(extents.get()); sides.size() == 4) { // left, right, top, bottom
        // Any client may set the property: clamp to the X coordinate range before negating.
        const auto side = [&](int i) { return int(std::min<uint32_t>(sides[i], maximumFrameExtent)); };
        // A window of 800 × 600 at (100, 200) with extents 1, 1, 30, 1 becomes 802 × 631 at (99,
        // 170).
        frame.adjust(-side(0), -side(2), side(1), side(3));
    }
    info.pixelFrame = frame;
    info.title = text(netName.get(), atoms[utf8String]);
    if (info.title.isEmpty()) info.title = text(name.get(), atoms[utf8String]);
    info.applicationName = className(wmClass.get());
    if (const auto process = values<uint32_t>(pid.get()); !process.empty()) info.processID = process.front();
    const auto states = values<xcb_atom_t>(state.get());
    // A minimised window may still be mapped, so the hidden state is checked as well.
    info.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !has(states, atoms[stateHidden]);
    const auto types = values<xcb_atom_t>(type.get());
    info.layer = layerOf(types, states, atoms);
    const auto owner = values<xcb_window_t>(transientFor.get());
    info.isDialog = (!types.empty() && types.front() == atoms[typeDialog]) || (!owner.empty() && owner.front() != XCB_NONE);
    // Without a process ID the comparison is false, so such a window is not taken for one of ours.
    info.isOwn = info.processID == std::int64_t(getpid());
    return info;
}

} // namespace

X11WindowList::X11WindowList() = default;
X11WindowList::~X11WindowList() = default;

// Opens the connection on first use and again after an error or a reset. It returns null when that
// fails, with the reason in `connected_`. Callers must hold `mutex_`.
xcb::Connection* X11WindowList::connection() {
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open(&connected_);
    return connection_.get();
}

std::optional<std::int64_t> X11WindowList::clientProcessID(std::uint32_t window) {
    std::lock_guard lock(mutex_);
    if (!connection()) return std::nullopt;
    Session session{connection_->get(), xcb::deadlineFromNow()};
    // The window's ID stands for the client that created it, and the mask asks for the process ID
    // alone.
    xcb_res_client_id_spec_t asked{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = session.await<xcb_res_query_client_ids_reply_t>(xcb_res_query_client_ids(session.connection, 1, &asked));
    if (session.timedOut()) connection_.reset();
    if (!reply) return std::nullopt;
    for (auto id = xcb_res_query_client_ids_ids_iterator(reply.get()); id.rem > 0; xcb_res_client_id_value_next(&id)) {
        // Skips answers of another kind and those too short for a 32-bit process ID; `length` is
        // in bytes.
        if (!(id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || id.data->length < 4) continue;
        const std::uint32_t process = *xcb_res_client_id_value_value(id.data);
        if (process > 0) return std::int64_t(process);
    }
    return std::nullopt;
}

std::expected<std::vector<WindowInfo>, WindowListError> X11WindowList::windows(const std::vector<ScreenInfo>& screens) {
    std::lock_guard lock(mutex_);
    if (!connection())
        return std::unexpected(connected_ == xcb::WaitOutcome::timedOut ? WindowListError::timedOut
                                                                          : WindowListError::connectionFailed);

    Session session{connection_->get(), xcb::deadlineFromNow()};
    const auto fail = [&]() -> std::unexpected<WindowListError> {
        const bool timedOut = session.timedOut();
        connection_.reset(); // out of step after a timeout, broken otherwise
        return std::unexpected(timedOut ? WindowListError::timedOut : WindowListError::connectionFailed);
    };
    const std::optional<Atoms> atoms = internAtoms(session);
    if (!atoms) return fail();
    const xcb_window_t root = connection_->root();
    const auto stacked = stackedWindows(session, root, *atoms);
    if (!stacked) return fail();

    std::vector<Requests> requests;
    requests.reserve(stacked->size());
    // All requests go out before the first reply is read: 100 windows mean 1100 requests but not
    // 1100 waits. `requests[i]` belongs to `stacked[i]`, and this order carries the stacking into
    // the result.
    for (xcb_window_t window : *stacked) requests.push_back(request(session, window, root, *atoms));
    std::vector<WindowInfo> result;
    for (std::size_t i = 0; i < stacked->size(); ++i) {
        std::optional<WindowInfo> info = collect(session, (*stacked)[i], requests[i], *atoms);
        if (session.timedOut()) return fail();
        // A window closed during the listing is left out, and the others are still returned.
        if (!info) continue;
        info->quartzFrame = quartzRectFromPixels(info->pixelFrame, screens);
        result.push_back(std::move(*info));
    }
    // On a broken connection replies are null as well, and its windows look as if they had closed.
    // Without this check a lost server would pass for a short or empty desktop.
    if (connection_->hasError()) return fail();
    return result;
}

} // namespace zentrope::platform

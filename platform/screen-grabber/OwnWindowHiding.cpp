#include "OwnWindowHiding.h"

#include "Dispatch.h"
#include "XcbConnection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zentrope::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long the window manager may take to take a frame away or to put a window back. A manager
// that takes longer does not stop the grab.
constexpr std::chrono::milliseconds managerTimeout{2000};

// EWMH messages say who asks: a pager, which managers
// obey without second-guessing focus or placement.
constexpr uint32_t sourcePager = 2;

// Window gravities (ICCCM): which point of the frame a requested position stands for.
constexpr uint32_t northWestGravity = 1;
constexpr uint32_t staticGravity = 10;
constexpr uint32_t gravityFlag = 1u << 9; // in WM_NORMAL_HINTS

// A property of 32-bit items (windows, atoms, cardinals).
std::vector<uint32_t> listProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                   xcb_atom_t type) {
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

struct Attributes {
    bool viewable = false;
    bool overrideRedirect = false;
};

std::optional<Attributes> attributes(xcb_connection_t* connection, xcb_window_t window) {
    xcb::Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!reply) return std::nullopt;
    return Attributes{reply->map_state == XCB_MAP_STATE_VIEWABLE, reply->override_redirect != 0};
}

struct RootGeometry {
    QRect inside; // empty when the window is gone
    int border = 0;
};

RootGeometry rootGeometry(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto originCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    xcb::Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection, originCookie, nullptr));
    if (!geometry || !origin) return {};
    return {QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height), geometry->border_width};
}

// The window's inside in root coordinates; empty when it is gone.
QRect rootRect(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    return rootGeometry(connection, window, root).inside;
}

// The window's outside, its border included.
QRect outerRootRect(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    const RootGeometry g = rootGeometry(connection, window, root);
    return g.inside.adjusted(-g.border, -g.border, g.border, g.border);
}

// The gravity the window asks for; ICCCM's default is north-west.
uint32_t gravity(xcb_connection_t* connection, xcb_window_t window) {
    const std::vector<uint32_t> hints = listProperty(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (hints.size() < 18 || !(hints[0] & gravityFlag) || hints[17] == 0 || hints[17] > staticGravity)
        return northWestGravity;
    return hints[17];
}

// Where a client asking with `gravity` says its window is, framed as `frame` with its inside at
// `client`: the point of the frame that the gravity names, moved by the client's size the same
// way (ICCCM 4.1.2.3). Static gravity names the inside's own corner.
QPoint referencePoint(uint32_t gravity, const QRect& frame, const QRect& client) {
    if (gravity == staticGravity) return client.topLeft();
    const int column = int(gravity - 1) % 3, row = int(gravity - 1) / 3; // west/centre/east, north/centre/south
    return {frame.x() + (frame.width() - client.width()) * column / 2,
            frame.y() + (frame.height() - client.height()) * row / 2};
}

struct Atoms {
    xcb_atom_t opacity, state, stacking, active, moveResize, restack, maximisedVertically, maximisedHorizontally,
        fullScreen, hidden, above, below, wmState;
};

// Qt's connection lives as long as the application, so its atoms are asked for once. Atoms
// belong to the server: the grabber's own connection uses the same values.
const Atoms& qtAtoms(xcb_connection_t* qt) {
    static const Atoms atoms = [qt] {
        const std::vector<xcb_atom_t> a = xcb::atoms(
            qt,
            {"_NET_WM_WINDOW_OPACITY", "_NET_WM_STATE", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW",
             "_NET_MOVERESIZE_WINDOW", "_NET_RESTACK_WINDOW", "_NET_WM_STATE_MAXIMIZED_VERT",
             "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
             "_NET_WM_STATE_BELOW", "WM_STATE"},
            std::nullopt);
        return Atoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]};
    }();
    return atoms;
}

// One hidden window, as it was.
struct Kept {
    QPointer<QWindow> window;
    xcb_window_t client = 0;
    xcb_window_t frame = 0;
    bool managed = true; // not outside the window manager's control
    QRect clientRect;    // root coordinates
    QRect frameRect;     // the frame's outside, root coordinates
    QRegion shown;       // what the screen showed of the frame: its rect less the windows over it
    // How the manager is asked to put it back: the position that means `clientRect` under the
    // window's own gravity. A manager keeps its idea of a window in those terms, so a request in
    // other terms (static gravity, say) can leave it thinking the window is elsewhere, and Openbox
    // then shifts it by its frame when it is mapped the next time.
    uint32_t gravity = northWestGravity;
    QPoint reference;
    std::vector<uint32_t> states;
    // Full-screen or maximised both ways: the manager sizes it, and no place is asked for.
    bool keepsItsOwnGeometry = false;
    // The frame's opacity before it turned transparent; none when it had none.
    std::optional<uint32_t> opacity;
    // Whether it was mapped again.
    bool mapped = false;
    int stackingIndex = -1; // in the manager's stacking order, bottom first
    xcb_window_t below = 0, above = 0;

};

} // namespace

struct OwnWindowHiding::Snapshot {
    std::optional<QRect> region; // a recording's; none for a still
    std::vector<Kept> windows;
    bool compositorRuns = false;
    xcb_atom_t opacity = XCB_ATOM_NONE; // the property, for the grabber's connection
    xcb_window_t root = 0;
    xcb_window_t activeWindow = 0;
};

namespace {

// The manager stacks windows in layers (below, normal, above) and restacks only within one:
// a window's neighbours are the nearest windows of its own layer under and over it.
int layer(const Atoms& atoms, const std::vector<uint32_t>& states) {
    if (std::ranges::find(states, atoms.above) != states.end()) return 1;
    if (std::ranges::find(states, atoms.below) != states.end()) return -1;
    return 0;
}

// Our own windows are no neighbours either: they come back bottom first, which keeps their order
// among themselves, and a restack beside a window still withdrawn crashes Openbox.
void placeInStacking(xcb_connection_t* c, const Atoms& atoms, const std::vector<uint32_t>& stacking,
                     const std::vector<uint32_t>& ours, Kept& kept) {
    const auto at = std::ranges::find(stacking, kept.client);
    if (at == stacking.end()) return;
    kept.stackingIndex = int(at - stacking.begin());
    const int own = layer(atoms, kept.states);
    // Windows off the screen (minimised, on another desktop) are no neighbours.
    const auto sameLayer = [&](uint32_t window) {
        if (std::ranges::find(ours, window) != ours.end()) return false;
        const std::optional<Attributes> shown = attributes(c, window);
        return shown && shown->viewable && layer(atoms, listProperty(c, window, atoms.state, XCB_ATOM_ATOM)) == own;
    };
    const auto below = std::find_if(std::make_reverse_iterator(at), stacking.rend(), sameLayer);
    if (below != stacking.rend()) kept.below = *below;
    const auto above = std::find_if(at + 1, stacking.end(), sameLayer);
    if (above != stacking.end()) kept.above = *above;
}

// Whether the window leaves the screen. A window of ours held inside another client's window
// (the tray icon, docked in its panel) has no frame of its own and no WM_STATE, which the manager
// puts on the windows it manages: its top-level ancestor is the other client's. During a recording
// a window outside the manager's control cannot be moved, so one outside the region stays.
bool leaves(xcb_connection_t* c, const Atoms& atoms, const OwnWindowHiding::Snapshot& snapshot, const Kept& kept) {
    if (kept.frame != kept.client && listProperty(c, kept.client, atoms.wmState, atoms.wmState).empty()) return false;
    return !snapshot.region || kept.managed || outerRootRect(c, kept.frame, snapshot.root).intersects(*snapshot.region);
}

// What the screen shows of each frame: its rect less the windows stacked over it. Only that part
// is uncovered when the frame is unmapped; the rest lies under other windows, which draw nothing
// new there, so waiting for it would only last the watch's whole limit.
// The requests for the windows over the lowest frame go out together and are answered in one
// round trip. A shaped window over ours counts by its bounding rect.
void findShownParts(xcb_connection_t* c, xcb_window_t root, std::vector<Kept>& windows) {
    xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) {
        for (Kept& kept : windows) kept.shown = kept.frameRect;
        return;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> stacking(children, children + xcb_query_tree_children_length(tree.get()));
    const auto position = [&](xcb_window_t frame) { return std::ranges::find(stacking, frame) - stacking.begin(); };
    std::ptrdiff_t lowest = std::ssize(stacking);
    for (const Kept& kept : windows) lowest = std::min(lowest, position(kept.frame) + 1);
    struct Over {
        std::ptrdiff_t position;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Over> over;
    for (std::ptrdiff_t i = lowest; i < std::ssize(stacking); ++i)
        over.push_back({i, xcb_get_window_attributes(c, stacking[std::size_t(i)]), xcb_get_geometry(c, stacking[std::size_t(i)])});
    std::vector<std::pair<std::ptrdiff_t, QRect>> covering;
    for (const Over& window : over) {
        xcb::Reply<xcb_get_window_attributes_reply_t> state(xcb_get_window_attributes_reply(c, window.attributes, nullptr));
        xcb::Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, window.geometry, nullptr));
        if (!state || !g || state->map_state != XCB_MAP_STATE_VIEWABLE || state->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = g->border_width;
        covering.emplace_back(window.position, QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border));
    }
    for (Kept& kept : windows) {
        kept.shown = kept.frameRect;
        const std::ptrdiff_t at = position(kept.frame);
        for (const auto& [position, rect] : covering)
            if (position > at) kept.shown -= rect;
    }
}

void takeOff(OwnWindowHiding::Snapshot& snapshot) {
    xcb_connection_t* c = xcb::qtConnection();
    if (!c) return;
    const Atoms& atoms = qtAtoms(c);
    snapshot.root = xcb::qtRootWindow();
    snapshot.compositorRuns = xcb::compositingManagerRuns(c, std::nullopt);
    snapshot.opacity = atoms.opacity;
    const std::vector<uint32_t> stacking = listProperty(c, snapshot.root, atoms.stacking, XCB_ATOM_WINDOW);
    const std::vector<uint32_t> active = listProperty(c, snapshot.root, atoms.active, XCB_ATOM_WINDOW);
    snapshot.activeWindow = active.empty() ? 0 : active.front();
    std::vector<uint32_t> ours;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle()) ours.push_back(uint32_t(window->winId()));
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Windows that Qt shows but that are off the screen (minimised, on another desktop)
        // are left alone: they are in no grab.
        if (!window->isVisible() || !window->handle()) continue;
        Kept kept;
        kept.window = window;
        kept.client = xcb_window_t(window->winId());
        const std::optional<Attributes> state = attributes(c, kept.client);
        if (!state || !state->viewable) continue;
        kept.managed = !state->overrideRedirect;
        // Qt's reader thread takes the replies off this connection: only xcb's blocking wait hears of them.
        kept.frame = xcb::topLevelAncestor(c, kept.client, std::nullopt).value_or(kept.client);
        if (!leaves(c, atoms, snapshot, kept)) continue;
        kept.frameRect = outerRootRect(c, kept.frame, snapshot.root);
        if (snapshot.compositorRuns) {
            const std::vector<uint32_t> opacity = listProperty(c, kept.frame, atoms.opacity, XCB_ATOM_CARDINAL);
            if (!opacity.empty()) kept.opacity = opacity.front();
            const uint32_t transparent = 0;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, kept.frame, atoms.opacity, XCB_ATOM_CARDINAL, 32, 1, &transparent);
        } else {
            kept.clientRect = rootRect(c, kept.client, snapshot.root);
            kept.gravity = gravity(c, kept.client);
            kept.reference = referencePoint(kept.gravity, kept.frameRect, kept.clientRect);
            kept.states = listProperty(c, kept.client, atoms.state, XCB_ATOM_ATOM);
            std::erase(kept.states, atoms.hidden);
            const auto has = [&](xcb_atom_t state) {
                return std::ranges::find(kept.states, state) != kept.states.end();
            };
            kept.keepsItsOwnGeometry =
                has(atoms.fullScreen) || (has(atoms.maximisedVertically) && has(atoms.maximisedHorizontally));
            placeInStacking(c, atoms, stacking, ours, kept);
            xcb_unmap_window(c, kept.client);
        }
        snapshot.windows.push_back(std::move(kept));
    }
    // A compositing manager repaints all of a frame that turns transparent, covered or not.
    if (snapshot.compositorRuns)
        for (Kept& kept : snapshot.windows) kept.shown = kept.frameRect;
    else if (!snapshot.windows.empty())
        findShownParts(c, snapshot.root, snapshot.windows);
    // The round trip returns once the server has processed the requests sent before it.
    xcb::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Main thread: maps the windows again, bottom first, and hands the manager back what it forgot.
void putBack(OwnWindowHiding::Snapshot& snapshot) {
    xcb_connection_t* c = xcb::qtConnection();
    if (!c) return;
    const Atoms& atoms = qtAtoms(c);
    std::vector<Kept*> order;
    for (Kept& kept : snapshot.windows) order.push_back(&kept);
    std::ranges::stable_sort(order, {}, &Kept::stackingIndex);
    for (Kept* kept : order) {
        if (!kept->window || !kept->window->isVisible() || !kept->window->handle()) continue;
        kept->mapped = true;
        // A withdrawn window carries its states itself; the manager reads them as it takes it back.
        if (kept->managed && !kept->states.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, kept->client, atoms.state, XCB_ATOM_ATOM, 32,
                                uint32_t(kept->states.size()), kept->states.data());
        xcb_map_window(c, kept->client);
        if (!kept->managed) continue;
        if (!kept->keepsItsOwnGeometry) {
            const QRect& r = kept->clientRect;
            xcb::sendToManager(c, snapshot.root, kept->client, atoms.moveResize,
                               {kept->gravity | (0xfu << 8) | (sourcePager << 12), uint32_t(kept->reference.x()),
                                uint32_t(kept->reference.y()), uint32_t(r.width()), uint32_t(r.height())});
        }
    }
    // Mapping may have given a window of ours the focus; whoever had it gets it back. The manager
    // raises the window it activates, so our windows are put back among their neighbours after.
    if (snapshot.activeWindow)
        xcb::sendToManager(c, snapshot.root, snapshot.activeWindow, atoms.active, {sourcePager, XCB_CURRENT_TIME, 0});
    for (const Kept* kept : order) {
        if (!kept->mapped || !kept->managed) continue;
        if (kept->below)
            xcb::sendToManager(c, snapshot.root, kept->client, atoms.restack,
                               {sourcePager, kept->below, XCB_STACK_MODE_ABOVE});
        else if (kept->above)
            xcb::sendToManager(c, snapshot.root, kept->client, atoms.restack,
                               {sourcePager, kept->above, XCB_STACK_MODE_BELOW});
    }
    xcb_flush(c);
}

// Any thread: the frames turn as opaque as they were. Frames gone meanwhile give errors that
// nobody reads.
void makeOpaqueAgain(xcb_connection_t* c, const OwnWindowHiding::Snapshot& snapshot) {
    for (const Kept& kept : snapshot.windows) {
        if (kept.opacity)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, kept.frame, snapshot.opacity, XCB_ATOM_CARDINAL, 32, 1,
                                &*kept.opacity);
        else
            xcb_delete_property(c, kept.frame, snapshot.opacity);
    }
    xcb_flush(c);
}

} // namespace

OwnWindowHiding::OwnWindowHiding(xcb_connection_t* connection) : connection_(connection) {}

OwnWindowHiding::OwnWindowHiding(xcb_connection_t* connection, const QRect& region)
    : connection_(connection), region_(region) {}

OwnWindowHiding::~OwnWindowHiding() = default;

bool OwnWindowHiding::hidWindows() const { return snapshot_ && !snapshot_->windows.empty(); }

bool OwnWindowHiding::compositorRuns() const { return snapshot_ && snapshot_->compositorRuns; }

QRegion OwnWindowHiding::vacatedRegion() const {
    QRegion region;
    if (snapshot_)
        for (const Kept& kept : snapshot_->windows) region += kept.shown;
    return region;
}

std::vector<xcb_window_t> OwnWindowHiding::transparentFrames() const {
    std::vector<xcb_window_t> frames;
    if (snapshot_ && snapshot_->compositorRuns)
        for (const Kept& kept : snapshot_->windows) frames.push_back(kept.frame);
    return frames;
}

bool OwnWindowHiding::hide(std::chrono::milliseconds timeout) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->region = region_;
    if (!mainSyncWithin(timeout, [snapshot] { takeOff(*snapshot); })) return false;
    snapshot_ = std::move(snapshot);
    if (snapshot_->compositorRuns || snapshot_->windows.empty()) return true;
    // Each window's frame (or the window itself) leaves the screen.
    const xcb::Deadline deadline = Clock::now() + managerTimeout;
    while (Clock::now() < deadline) {
        const bool gone = std::ranges::none_of(snapshot_->windows, [&](const Kept& kept) {
            const auto frame = attributes(connection_, kept.frame);
            const auto client = attributes(connection_, kept.client);
            return (frame && frame->viewable) || (client && client->viewable);
        });
        if (gone || xcb_connection_has_error(connection_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void OwnWindowHiding::restore(std::chrono::milliseconds timeout, Settling settling) {
    if (!hidWindows()) return;
    std::shared_ptr<Snapshot> snapshot = std::move(snapshot_);
    if (snapshot->compositorRuns) return makeOpaqueAgain(connection_, *snapshot);
    const auto start = Clock::now();
    if (!mainSyncWithin(timeout, [snapshot] { putBack(*snapshot); }, LateWork::runs)) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - (Clock::now() - start));
    snapshot_ = std::move(snapshot);
    if (settling == Settling::later) return;
    waitUntilRestored(left);
}

void OwnWindowHiding::waitUntilRestored(std::chrono::milliseconds timeout) {
    if (!snapshot_) return;
    waitUntilSettled(std::min(timeout, std::chrono::milliseconds(managerTimeout)));
    snapshot_.reset();
}

// Until each window that is still there is on the screen again, where it was.
void OwnWindowHiding::waitUntilSettled(std::chrono::milliseconds timeout) const {
    const xcb::Deadline deadline = Clock::now() + timeout;
    std::vector<const Kept*> waiting;
    for (const Kept& kept : snapshot_->windows)
        if (kept.mapped) waiting.push_back(&kept);
    while (!waiting.empty() && Clock::now() < deadline && !xcb_connection_has_error(connection_)) {
        std::erase_if(waiting, [&](const Kept* kept) {
            const auto state = attributes(connection_, kept->client);
            if (!state) return true; // destroyed
            if (!state->viewable) return false;
            return !kept->managed || kept->keepsItsOwnGeometry ||
                   rootRect(connection_, kept->client, snapshot_->root) == kept->clientRect;
        });
        if (!waiting.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace zentrope::platform

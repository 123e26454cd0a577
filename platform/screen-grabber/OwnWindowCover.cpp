/*
 * Tracks the root's children from X events and works out which parts of a recorded region this
 * process's windows covered. After construction, start() subscribes and takes stock; then, for
 * each frame, the pending events go through handle() and takeCovered() returns the result. The map
 * of windows holds current state, while the covered region gathers places between two calls. With
 * a compositor, rectangles also linger for a time after they were noted.
 */
#include "OwnWindowCover.h"

#include "XcbConnection.h"

#include <algorithm>

namespace zentrope::platform {

namespace {

// How far up from a window's new parent the root's child is looked for.
constexpr int deepestFrame = 8;

} // namespace

OwnWindowCover::OwnWindowCover(xcb_connection_t* connection, xcb_window_t root, const QRect& region,
                               bool compositorRuns, std::vector<xcb_window_t> present)
    : connection_(connection), root_(root), region_(region), compositorRuns_(compositorRuns) {
    // The server gives each client a range of ids; Qt's range is what later tells our windows
    // apart.
    if (xcb_connection_t* qt = xcb::qtConnection()) {
        const xcb_setup_t* setup = xcb_get_setup(qt);
        qtBase_ = setup->resource_id_base;
        qtMask_ = setup->resource_id_mask;
    }
    // Entered before start(), which looks up the same entries and so keeps the flag.
    for (const xcb_window_t frame : present) windows_[frame].exempt = true;
}

bool OwnWindowCover::createdByQt(xcb_window_t window) const {
    // With base 0x4600000 and mask 0x1fffff, window 0x4600012 reduces to 0x4600000 and matches.
    // Without a Qt connection the mask is 0 and no window matches.
    return qtMask_ && (window & ~qtMask_) == qtBase_;
}

void OwnWindowCover::start() {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selected before the tree is read: a window created in between shows up in the events, the
    // tree or both, but is not missed.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // A frame of the window manager that holds a window of ours, one level down (not another
    // program's window that holds one, as a tray holds our icon).
    std::vector<xcb_query_tree_cookie_t> inside;
    // All queries go out before the first reply is awaited, which saves a wait per child.
    for (int i = 0; i < count; ++i) inside.push_back(xcb_query_tree(connection_, children[i]));
    for (int i = 0; i < count; ++i) {
        xcb::Reply<xcb_query_tree_reply_t> held(xcb_query_tree_reply(connection_, inside[std::size_t(i)], nullptr));
        bool ours = createdByQt(children[i]);
        // No reply means the child has gone. The class check comes last because it costs another
        // round trip.
        if (held && !ours) {
            const xcb_window_t* grandchildren = xcb_query_tree_children(held.get());
            ours = std::any_of(grandchildren, grandchildren + xcb_query_tree_children_length(held.get()),
                               [&](xcb_window_t window) { return createdByQt(window); }) &&
                   !isClientWindow(children[i]);
        }
        if (!ours) continue;
        Window& window = windows_[children[i]];
        window.ours = true;
        xcb::Reply<xcb_get_window_attributes_reply_t> state(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        window.mapped = state && state->map_state == XCB_MAP_STATE_VIEWABLE;
        learn(children[i], window);
    }
}

bool OwnWindowCover::learn(xcb_window_t id, Window& window) {
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr));
    if (!geometry) return false;
    // X reports the size without the border but the position of its outer corner: 100 wide with a
    // border of 2 covers 104.
    const int border = geometry->border_width;
    // A rect kept by events is left alone; only the depth is still needed then.
    if (!window.placed)
        window.rect = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    window.placed = true;
    window.translucent = geometry->depth == 32;
    window.known = true;
    return true;
}

// A window with a class is a client's own, not a frame; so is one that is gone.
bool OwnWindowCover::isClientWindow(xcb_window_t window) {
    // One word is enough, as only the type counts: it is none when the property does not exist.
    xcb::Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1), nullptr));
    return !wmClass || wmClass->type != XCB_ATOM_NONE;
}

// Climbs from the new parent, not from our window, whose own class would end the search at once.
// If the parent lies in a window that is a child of the root, that outer window is returned. A
// client window on the way, a failed query or too many levels gives nothing.
std::optional<xcb_window_t> OwnWindowCover::frameHolding(xcb_window_t parent) {
    xcb_window_t current = parent;
    for (int level = 0; level < deepestFrame; ++level) {
        if (isClientWindow(current)) return std::nullopt;
        xcb::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == root_) return current;
        current = tree->parent;
    }
    return std::nullopt;
}

QRect OwnWindowCover::coverFor(const Window& window) const {
    if (!compositorRuns_ || window.translucent) return window.rect;
    // A 100x80 window at 300,250 is covered as 196x176 at 252,202.
    return window.rect.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
}

// Records the window's place at this moment, so callers that change or drop an entry call it
// before they do. Hidden, exempt and foreign windows pass through without effect.
void OwnWindowCover::note(const Window& window) {
    if (!window.ours || !window.mapped || window.exempt) return;
    const QRect cover = coverFor(window);
    covered_ += cover;
    // The time runs from the handling of the event. takeCovered() removes the entry once it has
    // passed.
    if (compositorRuns_) lingering_.emplace_back(cover, Clock::now() + repaintAllowance);
}

void OwnWindowCover::handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (created->parent != root_) return;
        // Other programs' windows are stored too: a manager's frame exists before a window of ours
        // is put into it, and its rect and mapped state are needed then.
        Window& window = windows_[created->window];
        window.ours = window.ours || createdByQt(created->window);
        const int border = created->border_width;
        window.rect = QRect(created->x, created->y, created->width + 2 * border, created->height + 2 * border);
        // From here on its events keep the rect as the server had it at each of them; asking the
        // server at the map instead would give where it lies by then, and a window moved soon
        // after it showed would not be covered where the screen still shows it.
        window.placed = true;
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->event != root_) return;
        if (const auto it = windows_.find(destroyed->window); it != windows_.end()) {
            note(it->second);
            windows_.erase(it);
        }
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (mapped->event != root_) return;
        Window& window = windows_[mapped->window];
        window.ours = window.ours || createdByQt(mapped->window);
        window.mapped = true;
        // Events carry no depth, so the first map of a window of ours asks for it; later maps skip
        // the round trip.
        if (window.ours && !window.known && !learn(mapped->window, window)) return;
        note(window);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmapped = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (unmapped->event != root_) return;
        const auto it = windows_.find(unmapped->window);
        if (it == windows_.end()) return;
        // Must come before the flags change: with mapped already false nothing would be noted, and
        // with exempt already cleared a transparent window would be.
        note(it->second);
        it->second.mapped = false;
        it->second.exempt = false;
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configured->event != root_) return;
        const auto it = windows_.find(configured->window);
        if (it == windows_.end()) return;
        Window& window = it->second;
        // Noted at the old place and again at the new one: a shown window that moves from 150,150
        // to 400,300 is covered at both. A hidden window adds neither.
        note(window);
        const int border = configured->border_width;
        window.rect =
            QRect(configured->x, configured->y, configured->width + 2 * border, configured->height + 2 * border);
        note(window);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparented = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparented->event != root_) return;
        if (reparented->parent == root_) {
            // Back on the root, as when the window manager lets it go: known again on its next map.
            Window& window = windows_[reparented->window];
            window.ours = createdByQt(reparented->window);
            // This makes learn() read the rect afresh at the next map, as the old one may be stale
            // and this event carries no size.
            window.placed = false;
            window.known = false;
            return;
        }
        // It is no longer a child of the root, so its own entry ends here, after its last place is
        // noted.
        if (const auto it = windows_.find(reparented->window); it != windows_.end()) {
            note(it->second);
            windows_.erase(it);
        }
        if (!createdByQt(reparented->window)) return;
        if (const std::optional<xcb_window_t> frame = frameHolding(reparented->parent)) {
            Window& window = windows_[*frame];
            window.ours = true;
            // A frame already on the screen is covered from now on. One still hidden is left to
            // its map event, which finds it marked as ours.
            if (window.mapped && (window.known || learn(*frame, window))) note(window);
        }
        return;
    }
    default: return;
    }
}

QRegion OwnWindowCover::takeCovered() {
    // A window that just stays where it is sends no events, so whatever still shows is added again
    // for each frame.
    for (const auto& [id, window] : windows_) {
        if (!window.ours || !window.mapped || window.exempt) continue;
        covered_ += coverFor(window);
    }
    const Clock::time_point now = Clock::now();
    // Entries that have run out go first; the others are added now and stay for later frames.
    std::erase_if(lingering_, [&](const auto& entry) { return entry.second <= now; });
    for (const auto& [rect, until] : lingering_) covered_ += rect;
    // Clipped in root pixels, then shifted: with the region at 100,100, a window at 150,150 comes
    // out at 50,50.
    const QRegion covered = (covered_ & region_).translated(-region_.topLeft());
    // The next call starts from nothing but what still shows, what lingers and what new events
    // add.
    covered_ = QRegion();
    return covered;
}

} // namespace zentrope::platform

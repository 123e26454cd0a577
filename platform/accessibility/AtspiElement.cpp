/*
 * Answers questions about one element of another application by calls into libatspi. Methods that
 * go over the bus first take the shared lock, then fetch the interface or state set they need, and
 * attempt() turns a reported error into an empty result. Objects that come back pass through
 * adopt(), so a wrapper owns one reference and gives it up in its destructor under the same lock.
 * The searches for scroll bars, focus and the element at a point are built on children(),
 * hasState() and identity(). The class stores no answers, so two calls in a row may see different
 * states.
 */
#include "AtspiElement.h"

#include "AtspiSession.h"

#include <QStringList>

#include <atspi/atspi.h>

#include <deque>
#include <unordered_set>

namespace zentrope::platform {

namespace {

// Runs an AT-SPI read; an error (an application gone or too slow) gives none.
template <typename Read>
auto attempt(Read read) -> std::optional<decltype(read(std::declval<GError**>()))> {
    // GLib requires the error pointer to be null before the call; afterwards a non-null pointer is
    // the sign of failure, whatever the result holds.
    GError* error = nullptr;
    auto result = read(&error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    // For pointer reads the optional can still hold null, so callers check both the optional and
    // the pointer inside it.
    return result;
}

// Holds a reference that libatspi handed out.
template <typename T>
struct Owned {
    // Keep this a local declared after the lock guard: locals are destroyed in reverse order, so
    // the unref still happens under the lock. A copy would release the same reference twice.
    T* object = nullptr;
    ~Owned() {
        if (object) g_object_unref(object);
    }
    explicit operator bool() const { return object != nullptr; }
};

// Takes over the string and frees it, so the caller must not use it afterwards. Null gives none,
// while an empty string stays an empty QString.
std::optional<QString> text(gchar* value) {
    if (!value) return std::nullopt;
    QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

// A bar 15 wide and 600 high is vertical; a square one, or one whose frame cannot be read, is not.
bool isVertical(AtspiElement& element) {
    const auto frame = element.frame();
    return frame && frame->height() > frame->width();
}

// Looks at most this many elements deep for an application's innermost element at a point.
constexpr int hitTestDepth = 64;
// Leading characters of an element's text that tell it apart from its neighbours.
constexpr int textPrefix = 256;
// Counts elements taken from the queue, repeated ones included, so it bounds the time spent in a
// huge or changing tree.
constexpr int focusSearchLimit = 4000;

} // namespace

// Adds no reference of its own: the one handed over is the one the destructor releases. Passing a
// borrowed pointer would therefore release it once too often.
AccessibleElementRef AtspiElement::adopt(AtspiAccessible* accessible) {
    if (!accessible) return nullptr;
    return AccessibleElementRef(new AtspiElement(accessible));
}

// May run while the same thread already holds the lock, as when elementAt() replaces its current
// element; the recursive mutex allows that.
AtspiElement::~AtspiElement() {
    auto guard = atspi::lock();
    g_object_unref(accessible_);
}

// Joins bus name and object path, so ":1.42" and "/a/7" give ":1.42:/a/7". Wrappers of the same
// object are distinct pointers, so the searches compare this string instead.
QString AtspiElement::identity() const {
    const AtspiObject* object = ATSPI_OBJECT(accessible_);
    const char* bus = object->app ? object->app->bus_name : "";
    return QString::fromUtf8(bus) + QLatin1Char(':') + QString::fromUtf8(object->path ? object->path : "");
}

// The caller must hold the lock. Roles without a case below keep their AT-SPI name, which is why
// verticalScrollBar() can compare against "filler" and "panel".
std::optional<QString> AtspiElement::roleLocked() {
    const auto role = attempt([&](GError** e) { return atspi_accessible_get_role(accessible_, e); });
    if (!role) return std::nullopt;
    switch (*role) {
    case ATSPI_ROLE_SCROLL_PANE: return scrollAreaRole;
    case ATSPI_ROLE_DOCUMENT_WEB: return webAreaRole;
    case ATSPI_ROLE_SCROLL_BAR: return scrollBarRole;
    case ATSPI_ROLE_APPLICATION: return applicationRole;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT: {
        // The three text roles do not settle whether there are several lines, so the state
        // decides. Without a state set the element counts as a single-line field.
        Owned<AtspiStateSet> states{atspi_accessible_get_state_set(accessible_)};
        const bool multiLine = states && atspi_state_set_contains(states.object, ATSPI_STATE_MULTI_LINE);
        return multiLine ? textAreaRole : textFieldRole;
    }
    default: return text(atspi_role_get_name(*role));
    }
}

std::optional<QString> AtspiElement::role() {
    auto guard = atspi::lockFor(accessible_);
    return roleLocked();
}

// The caller must hold the lock. The rectangle is in screen coordinates, the same system
// elementAt() uses for its point.
std::optional<QRect> AtspiElement::frameLocked() {
    Owned<AtspiComponent> component{atspi_accessible_get_component_iface(accessible_)};
    if (!component) return std::nullopt;
    const auto extents = attempt([&](GError** e) {
        return atspi_component_get_extents(component.object, ATSPI_COORD_TYPE_SCREEN, e);
    });
    // The first test catches an error, the second a call that reported none but returned no
    // rectangle.
    if (!extents || !*extents) return std::nullopt;
    const QRect result((*extents)->x, (*extents)->y, (*extents)->width, (*extents)->height);
    g_free(*extents);
    return result;
}

std::optional<QRect> AtspiElement::frame() {
    auto guard = atspi::lockFor(accessible_);
    return frameLocked();
}

AccessibleElementRef AtspiElement::parent() {
    auto guard = atspi::lockFor(accessible_);
    const auto parent = attempt([&](GError** e) { return atspi_accessible_get_parent(accessible_, e); });
    // An element without a parent yields a null pointer here, which adopt() passes on as null.
    return parent ? adopt(*parent) : nullptr;
}

std::vector<AccessibleElementRef> AtspiElement::children() {
    auto guard = atspi::lockFor(accessible_);
    std::vector<AccessibleElementRef> result;
    const auto count = attempt([&](GError** e) { return atspi_accessible_get_child_count(accessible_, e); });
    if (!count) return result;
    // With 5000 children only indexes 0 to 599 are asked for. The lock is held for the whole loop.
    for (int i = 0; i < std::min(*count, maximumChildren); ++i) {
        const auto child = attempt([&](GError** e) { return atspi_accessible_get_child_at_index(accessible_, i, e); });
        // A child that fails or is null is left out, so a position in the result can be lower than
        // the child's AT-SPI index.
        if (child && *child) result.push_back(adopt(*child));
    }
    return result;
}

std::optional<std::int64_t> AtspiElement::processID() {
    auto guard = atspi::lockFor(accessible_);
    const auto pid = attempt([&](GError** e) { return atspi_accessible_get_process_id(accessible_, e); });
    // Zero and negative numbers name no single process, so they count as unknown.
    if (!pid || *pid <= 0) return std::nullopt;
    return std::int64_t(*pid);
}

std::optional<QString> AtspiElement::title() {
    auto guard = atspi::lockFor(accessible_);
    const auto name = attempt([&](GError** e) { return atspi_accessible_get_name(accessible_, e); });
    return name ? text(*name) : std::nullopt;
}

std::optional<QString> AtspiElement::descriptionText() {
    auto guard = atspi::lockFor(accessible_);
    const auto description = attempt([&](GError** e) { return atspi_accessible_get_description(accessible_, e); });
    return description ? text(*description) : std::nullopt;
}

// Offsets count characters, not bytes: a text of 1000 characters is read from 0 to 256, one of 40
// from 0 to 40. Elements without the text interface give none.
std::optional<QString> AtspiElement::valueText() {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiText> textInterface{atspi_accessible_get_text_iface(accessible_)};
    if (!textInterface) return std::nullopt;
    const auto count = attempt([&](GError** e) { return atspi_text_get_character_count(textInterface.object, e); });
    if (!count) return std::nullopt;
    const auto content = attempt([&](GError** e) {
        return atspi_text_get_text(textInterface.object, 0, std::min(*count, textPrefix), e);
    });
    return content ? text(*content) : std::nullopt;
}

namespace {
// Shared body of the three getters below, which differ only in the libatspi function passed as
// read. An element without the value interface gives none.
template <typename Read>
std::optional<double> numeric(AtspiAccessible* accessible, Read read) {
    auto guard = atspi::lockFor(accessible);
    Owned<AtspiValue> value{atspi_accessible_get_value_iface(accessible)};
    if (!value) return std::nullopt;
    return attempt([&](GError** e) { return read(value.object, e); });
}
} // namespace

std::optional<double> AtspiElement::value() { return numeric(accessible_, atspi_value_get_current_value); }
std::optional<double> AtspiElement::minimumValue() { return numeric(accessible_, atspi_value_get_minimum_value); }
std::optional<double> AtspiElement::maximumValue() { return numeric(accessible_, atspi_value_get_maximum_value); }

// The state comes in as an int because the header declares no AT-SPI enum. An unreadable state set
// gives false, the same as a state that is not set.
bool AtspiElement::hasState(int state) {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiStateSet> states{atspi_accessible_get_state_set(accessible_)};
    return states && atspi_state_set_contains(states.object, AtspiStateType(state));
}

std::optional<bool> AtspiElement::isValueSettable() {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiValue> value{atspi_accessible_get_value_iface(accessible_)};
    // No value interface is a definite no, not an unknown. The hasState() calls below take the
    // lock again on this thread, which needs the mutex to be recursive.
    if (!value) return false;
    // AT-SPI has no read-only flag for values; a disabled control refuses new ones.
    return hasState(ATSPI_STATE_ENABLED) && hasState(ATSPI_STATE_SENSITIVE);
}

bool AtspiElement::setValue(double value) {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiValue> valueInterface{atspi_accessible_get_value_iface(accessible_)};
    if (!valueInterface) return false;
    const auto accepted = attempt([&](GError** e) { return atspi_value_set_current_value(valueInterface.object, value, e); });
    // True means the application reported success; the value is not read back. An error counts as
    // a refusal.
    return accepted.value_or(false);
}

AccessibleElementRef AtspiElement::verticalScrollBar() {
    // Toolkits put a view's scroll bars among its children, some inside a container of their own.
    std::vector<AccessibleElementRef> containers;
    for (const AccessibleElementRef& child : children()) {
        // The cast holds because children() fills its result only through adopt(), which creates
        // nothing but AtspiElement.
        auto* element = static_cast<AtspiElement*>(child.get());
        const auto role = element->role();
        if (role == scrollBarRole) {
            if (isVertical(*element)) return child;
        } else if (role == QStringLiteral("filler") || role == QStringLiteral("panel")) {
            containers.push_back(child);
        }
    }
    // Reached only when no direct child was a vertical bar. The search goes one level down and no
    // further.
    for (const AccessibleElementRef& container : containers) {
        const auto inner = container->children();
        // Only a container whose sole child is the bar qualifies; the test also keeps front() off
        // an empty list.
        if (inner.size() != 1) continue;
        auto* element = static_cast<AtspiElement*>(inner.front().get());
        if (element->role() == scrollBarRole && isVertical(*element)) return inner.front();
    }
    return nullptr;
}

// Expects to be called on an application, whose children are its windows. The first active one
// wins; with none active the result is null.
AccessibleElementRef AtspiElement::focusedWindow() {
    for (const AccessibleElementRef& window : children()) {
        if (static_cast<AtspiElement*>(window.get())->hasState(ATSPI_STATE_ACTIVE)) return window;
    }
    return nullptr;
}

// Searches the active window breadth first, starting with the window itself, so a focused
// container is returned before a focused element inside it. The lock is taken per call, not for
// the whole search.
AccessibleElementRef AtspiElement::focusedElement() {
    const AccessibleElementRef window = focusedWindow();
    if (!window) return nullptr;
    std::deque<AccessibleElementRef> queue{window};
    std::unordered_set<QString> seen;
    // As far as a search for a message composer looks: 4000 elements.
    for (int taken = 0; !queue.empty() && taken < focusSearchLimit; ++taken) {
        AccessibleElementRef element = std::move(queue.front());
        queue.pop_front();
        // An element reached twice, through a cycle or a tree that changed meanwhile, is not
        // expanded again.
        if (!seen.insert(element->identity()).second) continue;
        if (static_cast<AtspiElement*>(element.get())->hasState(ATSPI_STATE_FOCUSED)) return element;
        for (AccessibleElementRef& child : element->children()) queue.push_back(std::move(child));
    }
    return nullptr;
}

AccessibleElementRef AtspiElement::elementAt(QPoint location) {
    std::vector<AccessibleElementRef> windows;
    for (const AccessibleElementRef& window : children()) {
        auto* element = static_cast<AtspiElement*>(window.get());
        const auto frame = element->frame();
        // A window with an unknown frame is skipped, as is one that contains the point but is not
        // showing.
        if (!frame || !frame->contains(location) || !element->hasState(ATSPI_STATE_SHOWING)) continue;
        // The active window lies above the others.
        if (element->hasState(ATSPI_STATE_ACTIVE)) windows.insert(windows.begin(), window);
        else windows.push_back(window);
    }
    if (windows.empty()) return nullptr;
    // The loop below calls libatspi directly, so it needs the lock; the calls above took it
    // themselves.
    auto guard = atspi::lockFor(accessible_);
    // Only the front window is descended into: for A and an active B, both under the point, the
    // list is B, A and the walk starts at B.
    AccessibleElementRef current = windows.front();
    for (int depth = 0; depth < hitTestDepth; ++depth) {
        auto* element = static_cast<AtspiElement*>(current.get());
        Owned<AtspiComponent> component{atspi_accessible_get_component_iface(element->accessible_)};
        if (!component) break;
        const auto child = attempt([&](GError** e) {
            return atspi_component_get_accessible_at_point(component.object, location.x(), location.y(),
                                                           ATSPI_COORD_TYPE_SCREEN, e);
        });
        AccessibleElementRef next = child ? adopt(*child) : nullptr;
        // Null means nothing deeper. An element that answers with itself would otherwise be asked
        // again until the depth limit. Either way the last element found is the result.
        if (!next || next->identity() == current->identity()) break;
        current = std::move(next);
    }
    return current;
}

} // namespace zentrope::platform

namespace zentrope::platform {

// Reads the flags from a single state set, so they belong to one moment, unlike several hasState()
// calls.
std::optional<AccessibleElement::States> AtspiElement::states() {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiStateSet> set{atspi_accessible_get_state_set(accessible_)};
    if (!set) return std::nullopt;
    const auto has = [&](AtspiStateType state) { return bool(atspi_state_set_contains(set.object, state)); };
    // A defunct element no longer stands for anything on screen, so its other flags are not
    // reported.
    if (has(ATSPI_STATE_DEFUNCT)) return std::nullopt;
    return States{has(ATSPI_STATE_FOCUSED), has(ATSPI_STATE_FOCUSABLE), has(ATSPI_STATE_EDITABLE),
                  has(ATSPI_STATE_MULTI_LINE), has(ATSPI_STATE_ENABLED) && has(ATSPI_STATE_SENSITIVE)};
}

std::vector<QString> AtspiElement::actionNames() {
    auto guard = atspi::lockFor(accessible_);
    std::vector<QString> names;
    Owned<AtspiAction> action{atspi_accessible_get_action_iface(accessible_)};
    if (!action) return names;
    const auto count = attempt([&](GError** e) { return atspi_action_get_n_actions(action.object, e); });
    // A failed count skips the loop, and at most 32 actions are asked for.
    for (int i = 0; count && i < std::min(*count, 32); ++i) {
        const auto name = attempt([&](GError** e) { return atspi_action_get_action_name(action.object, i, e); });
        if (auto value = name ? text(*name) : std::nullopt) names.push_back(*value);
    }
    return names;
}

bool AtspiElement::performAction(const QString& name) {
    const std::vector<QString> names = actionNames();
    const auto found = std::find(names.begin(), names.end(), name);
    // The match is exact, case included. An unlisted name ends here, before any action is sent.
    if (found == names.end()) return false;
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiAction> action{atspi_accessible_get_action_iface(accessible_)};
    if (!action) return false;
    const int index = int(found - names.begin());
    return attempt([&](GError** e) { return atspi_action_do_action(action.object, index, e); }).value_or(false);
}

bool AtspiElement::grabFocus() {
    auto guard = atspi::lockFor(accessible_);
    Owned<AtspiComponent> component{atspi_accessible_get_component_iface(accessible_)};
    if (!component) return false;
    return attempt([&](GError** e) { return atspi_component_grab_focus(component.object, e); }).value_or(false);
}

std::optional<QString> AtspiElement::attribute(const char* name) {
    auto guard = atspi::lockFor(accessible_);
    const auto attributes = attempt([&](GError** e) { return atspi_accessible_get_attributes(accessible_, e); });
    if (!attributes || !*attributes) return std::nullopt;
    std::optional<QString> result;
    // The table owns the string, so it is copied into a QString before the table is released
    // below.
    if (const auto* value = static_cast<const char*>(g_hash_table_lookup(*attributes, name)))
        result = QString::fromUtf8(value);
    g_hash_table_unref(*attributes);
    return result;
}

std::optional<QString> AtspiElement::placeholder() { return attribute("placeholder-text"); }

std::optional<QString> AtspiElement::subrole() {
    // "xml-roles" holds the page's ARIA roles, space-separated ("searchbox", "combobox searchbox").
    const auto roles = attribute("xml-roles");
    // Splitting into words makes only a whole role match: "combobox searchbox" does, "mysearchbox"
    // does not.
    if (roles && roles->split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("searchbox")))
        return searchFieldSubrole;
    return std::nullopt;
}

std::optional<QString> AtspiElement::accessibleID() {
    auto guard = atspi::lockFor(accessible_);
    const auto id = attempt([&](GError** e) { return atspi_accessible_get_accessible_id(accessible_, e); });
    auto value = id ? text(*id) : std::nullopt;
    // An empty identifier counts as none, while title() passes an empty name through.
    if (value && value->isEmpty()) return std::nullopt;
    return value;
}

} // namespace zentrope::platform

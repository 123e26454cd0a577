#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// One interface element of another application: a window, a view, a scroll bar, the
// application itself. Reads never fail loudly: an element that cannot be read, or whose
// application does not answer in time, gives none (or nothing), as if the attribute were absent.
// Frames and points are in the desktop's device pixels (origin at its top left, y down).
class AccessibleElement {
public:
    // The roles Zentrope acts on carry these names whatever the toolkit calls them.
    static inline const QString scrollAreaRole = QStringLiteral("AXScrollArea");
    static inline const QString webAreaRole = QStringLiteral("AXWebArea");
    static inline const QString scrollBarRole = QStringLiteral("AXScrollBar");
    // Text and entry roles: multi-line ones are text areas, the others text fields.
    static inline const QString textAreaRole = QStringLiteral("AXTextArea");
    static inline const QString textFieldRole = QStringLiteral("AXTextField");
    static inline const QString applicationRole = QStringLiteral("AXApplication");

    // The states an element reports, as far as driving it needs them.
    struct States {
        bool focused = false;
        bool focusable = false;
        bool editable = false;
        bool multiLine = false;
        bool enabled = true;
        friend bool operator==(const States&, const States&) = default;
    };

    virtual ~AccessibleElement() = default;

    // Names this element for as long as it exists; equal identities mean the same element.
    virtual QString identity() const = 0;
    // One of the names above, else the toolkit's own role name.
    virtual std::optional<QString> role() = 0;
    virtual std::optional<QRect> frame() = 0;
    virtual std::shared_ptr<AccessibleElement> parent() = 0;
    virtual std::vector<std::shared_ptr<AccessibleElement>> children() = 0;
    virtual std::optional<std::int64_t> processID() = 0;

    virtual std::optional<QString> title() = 0;
    // The element's text, for elements that hold text (a label, a text field).
    virtual std::optional<QString> valueText() = 0;
    virtual std::optional<QString> descriptionText() = 0;

    // The numeric value of a scroll bar, slider and the like.
    virtual std::optional<double> value() = 0;
    virtual std::optional<double> minimumValue() = 0;
    virtual std::optional<double> maximumValue() = 0;
    // Whether the numeric value can be set; none when the question goes unanswered.
    virtual std::optional<bool> isValueSettable() = 0;
    // Whether the application accepted the value.
    virtual bool setValue(double value) = 0;
    // The vertical scroll bar that scrolls this view, if it exposes one.
    virtual std::shared_ptr<AccessibleElement> verticalScrollBar() = 0;

    // For an application: its active window, the element with the keyboard focus, and the
    // innermost of its elements at a point.
    virtual std::shared_ptr<AccessibleElement> focusedWindow() = 0;
    virtual std::shared_ptr<AccessibleElement> focusedElement() = 0;
    virtual std::shared_ptr<AccessibleElement> elementAt(QPoint location) = 0;

    // For driving an element (focusing a message composer). None, nothing or false when the
    // element does not offer it or does not answer.
    virtual std::optional<States> states() { return std::nullopt; }
    // The names of its actions ("press", "click", "activate", …).
    virtual std::vector<QString> actionNames() { return {}; }
    virtual bool performAction(const QString& /*name*/) { return false; }
    // Asks the application to give the element the keyboard focus.
    virtual bool grabFocus() { return false; }
    // The hint an empty text field shows.
    virtual std::optional<QString> placeholder() { return std::nullopt; }
    // A finer role where the toolkit tells one: searchFieldSubrole for a search box (a web
    // page's role "searchbox", exposed as the "xml-roles" attribute).
    static inline const QString searchFieldSubrole = QStringLiteral("AXSearchField");
    virtual std::optional<QString> subrole() { return std::nullopt; }
    // The toolkit's identifier of the element (a developer-given name), if any.
    virtual std::optional<QString> accessibleID() { return std::nullopt; }
    // For an application: its top-level windows.
    virtual std::vector<std::shared_ptr<AccessibleElement>> windows() { return children(); }
};

using AccessibleElementRef = std::shared_ptr<AccessibleElement>;

} // namespace zentrope::platform

/*
 * Stands in for the accessibility tree and its entry point in tests, with no other application
 * involved. A test builds elements, links them with addChild() and sets public fields, which the
 * overridden getters return as they are. Calls that would change an element are recorded and
 * answered according to switches such as acceptsValues, and optional callbacks let the test react
 * in the middle of a call. FakeAccessibility hands out the elements that the test registered as
 * applications.
 */
#pragma once

#include "Accessibility.h"

#include <algorithm>
#include <functional>

namespace zentrope::platform {

// An element whose attributes the test sets. Children added with addChild() know their parent.
class FakeAccessibleElement final : public AccessibleElement, public std::enable_shared_from_this<FakeAccessibleElement> {
public:
    // Fields not given here start empty, so their getters answer none until the test sets them.
    explicit FakeAccessibleElement(QString id, std::optional<QString> role = std::nullopt,
                                   std::optional<QRect> frame = std::nullopt)
        : id(std::move(id)), roleName(std::move(role)), bounds(frame) {}

    // The parent must already be owned by a shared_ptr, or shared_from_this() throws. Returning
    // the child lets a test create, attach and keep it in one statement.
    std::shared_ptr<FakeAccessibleElement> addChild(std::shared_ptr<FakeAccessibleElement> child) {
        child->parentElement = shared_from_this();
        kids.push_back(child);
        return child;
    }

    QString identity() const override { return id; }
    std::optional<QString> role() override { return roleName; }
    std::optional<QRect> frame() override { return bounds; }
    AccessibleElementRef parent() override { return parentElement.lock(); }
    std::vector<AccessibleElementRef> children() override {
        // Counts reads so a test can check how much of the tree a search visited.
        ++childReads;
        return {kids.begin(), kids.end()};
    }
    std::optional<std::int64_t> processID() override { return pid; }
    std::optional<QString> title() override { return titleText; }
    std::optional<QString> valueText() override { return text; }
    std::optional<QString> descriptionText() override { return description; }
    std::optional<double> value() override { return currentValue; }
    std::optional<double> minimumValue() override { return minimum; }
    std::optional<double> maximumValue() override { return maximum; }
    std::optional<bool> isValueSettable() override { return settable; }
    bool setValue(double newValue) override {
        // Recorded before the refusal check, so valuesSet also holds refused values.
        valuesSet.push_back(newValue);
        if (!acceptsValues) return false;
        if (movesWithValue) currentValue = newValue;
        // Runs after currentValue is updated, so the callback already sees the new value if
        // movesWithValue is set.
        if (onValueSet) onValueSet(newValue);
        return true;
    }
    AccessibleElementRef verticalScrollBar() override { return scrollBar; }
    AccessibleElementRef focusedWindow() override { return window; }
    AccessibleElementRef focusedElement() override { return focus; }
    // An empty std::function would throw when called, so without a handler nothing is hit.
    AccessibleElementRef elementAt(QPoint location) override { return hit ? hit(location) : nullptr; }
    std::optional<States> states() override { return stateSet; }
    std::optional<QString> subrole() override { return subroleName; }
    std::vector<QString> actionNames() override { return actions; }
    bool performAction(const QString& name) override {
        // The name is recorded and the callback runs even for an action that is not listed; only
        // the result tells the difference.
        performed.push_back(name);
        if (onAction) onAction(name);
        return std::find(actions.begin(), actions.end(), name) != actions.end();
    }
    bool grabFocus() override {
        ++focusRequests;
        // Without a stateSet there is no flag to change, yet the request still succeeds if
        // acceptsFocus is set.
        if (acceptsFocus && stateSet) stateSet->focused = true;
        return acceptsFocus;
    }
    std::optional<QString> placeholder() override { return placeholderText; }
    std::optional<QString> accessibleID() override { return developerID; }

    QString id;
    std::optional<QString> roleName;
    std::optional<QRect> bounds;
    // Weak because the parent owns its children through kids; a strong link back would keep both
    // alive forever.
    std::weak_ptr<FakeAccessibleElement> parentElement;
    std::vector<std::shared_ptr<FakeAccessibleElement>> kids;
    int childReads = 0;
    std::optional<std::int64_t> pid;
    std::optional<QString> titleText;
    std::optional<QString> text;
    std::optional<QString> description;
    std::optional<double> currentValue;
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<bool> settable;
    bool acceptsValues = true;
    // When false, a value is accepted but currentValue stays put, like a control that reports
    // success and does not move.
    bool movesWithValue = true;
    std::vector<double> valuesSet;
    std::function<void(double)> onValueSet;
    // This and the next two are owning references set by hand, not derived from kids; pointing one
    // at an ancestor creates a cycle.
    AccessibleElementRef scrollBar;
    AccessibleElementRef window;
    AccessibleElementRef focus;
    std::function<AccessibleElementRef(QPoint)> hit;
    std::optional<States> stateSet;
    std::vector<QString> actions;
    std::vector<QString> performed;
    std::function<void(const QString&)> onAction;
    bool acceptsFocus = true;
    int focusRequests = 0;
    std::optional<QString> placeholderText;
    std::optional<QString> subroleName;
    std::optional<QString> developerID;
};

// Applications and trust set by the test.
class FakeAccessibility final : public Accessibility {
public:
    bool isTrusted(bool prompt) override {
        // Only calls that ask for a prompt are counted; the answer is the same either way.
        if (prompt) ++prompts;
        return trusted;
    }
    AccessibleElementRef focusedApplication() override { return focused; }
    AccessibleElementRef application(std::int64_t processID) override {
        for (const auto& candidate : applications) {
            // An element without a pid never matches, since an empty optional differs from any
            // number.
            if (candidate->processID() == processID) return candidate;
        }
        return nullptr;
    }

    bool trusted = true;
    int prompts = 0;
    AccessibleElementRef focused;
    std::vector<AccessibleElementRef> applications;
};

} // namespace zentrope::platform

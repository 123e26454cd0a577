#pragma once

#include "AccessibleElement.h"

#include <QString>

#include <functional>
#include <vector>

// Reading and pressing the program's interface elements the way a screen reader does.
namespace zentrope::testing {

// Every element under the root that matches, depth first.
inline void collect(const platform::AccessibleElementRef& element,
                    const std::function<bool(const platform::AccessibleElementRef&)>& matches,
                    std::vector<platform::AccessibleElementRef>& found, int depth = 0) {
    if (!element || depth > 40) return;
    if (matches(element)) found.push_back(element);
    for (const platform::AccessibleElementRef& child : element->children()) collect(child, matches, found, depth + 1);
}

inline std::vector<platform::AccessibleElementRef> elementsNamed(const platform::AccessibleElementRef& root,
                                                                  const QString& name) {
    std::vector<platform::AccessibleElementRef> found;
    collect(root, [&](const platform::AccessibleElementRef& element) { return element->title() == name; }, found);
    return found;
}

// Performs the element's first action (a button's press).
inline bool press(const platform::AccessibleElementRef& element) {
    const std::vector<QString> actions = element->actionNames();
    return !actions.empty() && element->performAction(actions.front());
}

} // namespace zentrope::testing

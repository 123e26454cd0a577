#pragma once

#include "AccessibleElement.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class Accessibility;
class Input;
class Workspace;
} // namespace platform

// Puts the keyboard focus into the message composer of a chat or agent application before a
// paste: the large, enabled, editable text area nearest the bottom of its window, focused
// through accessibility, pressed, or clicked with the pointer put back. Frames are the
// accessibility bus's: desktop pixels, origin at the top left, y down ("lower" is a larger y).
namespace SendToComposerFocus {

// Desktop entry ids of applications whose composer is focused even when no text area is
// required: the chat applications of other desktops' identifiers and their Linux entries.
const QStringList& supportedAppBundlePrefixes();
bool supportsComposerAutoFocus(const std::optional<QString>& bundleIdentifier);

struct Candidate {
    QString role;
    std::optional<QString> subrole{};
    std::optional<QString> description{};
    std::optional<QString> placeholder{};
    QRect frame{};
    bool isEnabled = true;
    bool isFocusable = false;
    bool isEditable = false;
    bool isFocused = false;
    bool supportsPress = false;
    std::optional<QString> identifier{};
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

struct Services {
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::Input> input;
    static Services live();
};

// Returns at once; the completion runs once on the main queue, focused or not. Main thread.
void ensureFocused(std::int64_t pid, const std::optional<QString>& bundleIdentifier, bool requireTextArea,
                   const std::optional<QString>& expectedThreadTitle, std::function<void()> completion,
                   Services services = Services::live());
// The blocking routine; off the main thread.
void performFocus(std::int64_t pid, bool requireTextArea, const std::optional<QString>& expectedThreadTitle,
                  const Services& services);

bool titleMatches(const std::optional<QString>& title, const std::optional<QString>& expected);
Candidate readCandidate(platform::AccessibleElement& element, const std::optional<QString>& knownRole = std::nullopt);
bool isAlreadyEditableFocus(const Candidate& candidate, bool requireTextArea);
// A hint that begins with a word for searching ("Search", "Find…", "Suchen"): a search box.
bool isSearchPlaceholder(const std::optional<QString>& placeholder);
std::optional<std::size_t> bestCandidate(const std::vector<Candidate>& candidates, const std::optional<QRect>& windowFrame,
                                         bool allowsTextField = false);
platform::AccessibleElementRef focusedOrFirstWindow(platform::AccessibleElement& application);
std::vector<std::pair<platform::AccessibleElementRef, Candidate>> collectTextAreas(const platform::AccessibleElementRef& window,
                                                                                    bool includesTextFields,
                                                                                    bool& sawEmptyWebArea);

} // namespace SendToComposerFocus

} // namespace zentrope

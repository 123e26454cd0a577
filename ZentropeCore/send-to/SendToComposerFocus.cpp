/*
 * Finds the text field where a message is written in another application's window and moves the
 * keyboard focus there. ensureFocused filters the request and runs performFocus on a background
 * queue, since that routine sleeps and queries the accessibility bus. performFocus waits for the
 * expected title, keeps a focus that already suits, and otherwise collects text elements with
 * collectTextAreas and ranks them with bestCandidate. It then tries focus, press and pointer click
 * in turn, reading the element's state again before going further. Failures are silent: the
 * completion is posted whatever the outcome.
 */
#include "SendToComposerFocus.h"

#include "Accessibility.h"
#include "CharacterProperties.h"
#include "Dispatch.h"
#include "FoldedSearch.h"
#include "Input.h"
#include "Workspace.h"

#include <QSet>

#include <chrono>
#include <thread>
#include <unordered_set>

namespace zentrope::SendToComposerFocus {

namespace {

using platform::AccessibleElement;
using platform::AccessibleElementRef;
using Clock = std::chrono::steady_clock;

// Bounds on one tree walk: at most 4000 distinct elements, and no deeper than 45 levels below the
// window.
constexpr int mostVisited = 4000;
constexpr int deepest = 45;
constexpr auto titleWait = std::chrono::milliseconds(600);
constexpr auto collectionWait = std::chrono::milliseconds(400);
constexpr auto collectionRetry = std::chrono::milliseconds(40);
constexpr auto settle = std::chrono::milliseconds(50);
// Only this much of an expected title is compared, so a window title cut short after its first 24
// characters can still match.
constexpr qsizetype titlePrefix = 24;

// Elements with these roles are dropped together with everything beneath them, in either naming
// style.
const QSet<QString> skippedRoles{QStringLiteral("AXApplication"), QStringLiteral("AXMenuBar"), QStringLiteral("AXMenu"),
                                 QStringLiteral("AXMenuBarItem"), QStringLiteral("AXMenuItem"), QStringLiteral("menu bar"),
                                 QStringLiteral("menu"), QStringLiteral("menu item")};
const QSet<QString> messageHistoryIdentifiers{QStringLiteral("CKBalloonTextView")};
const QStringList pressActions{QStringLiteral("press"), QStringLiteral("click"), QStringLiteral("activate")};

QString trimmed(const QString& text) { return platform::trimmedWhitespaceAndNewlines(text); }

// Integer division: a frame at (100, 200) sized 200 by 41 has its centre at (200, 220).
QPoint centre(const QRect& frame) { return QPoint(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2); }

bool isFocusedNow(AccessibleElement& element) {
    // Queried afresh on each call; states that can't be read count as not focused.
    const auto states = element.states();
    return states && states->focused;
}

// Returns the same way on a match and on timeout, so a title that never appears delays focusing by
// about 600 ms but does not cancel it. The window is looked up again on each pass because focus
// may move to another one meanwhile.
void waitForThreadTitle(AccessibleElement& application, const QString& expected) {
    const auto deadline = Clock::now() + titleWait;
    while (Clock::now() < deadline) {
        if (const auto window = focusedOrFirstWindow(application)) {
            if (const auto title = window->title(); title && titleMatches(title, expected)) return;
        }
        std::this_thread::sleep_for(collectionRetry);
    }
}

} // namespace

const QStringList& supportedAppBundlePrefixes() {
    static const QStringList table{
        QStringLiteral("com.t3tools.t3code"), QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("com.openai.chat"),
        QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("com.microsoft.teams"), QStringLiteral("com.hnc.Discord"),
        QStringLiteral("org.whispersystems.signal-desktop"), QStringLiteral("com.apple.MobileSMS"),
        QStringLiteral("net.whatsapp.WhatsApp"), QStringLiteral("ru.keepcoder.Telegram"), QStringLiteral("org.telegram.desktop"),
        QStringLiteral("com.apple.Notes"),
        // The same applications as their Linux packages install them.
        QStringLiteral("claude-desktop"), QStringLiteral("com.anthropic.claude"), QStringLiteral("chatgpt"),
        QStringLiteral("slack"), QStringLiteral("com.slack.Slack"), QStringLiteral("teams-for-linux"),
        QStringLiteral("com.github.IsmaelMartinez.teams_for_linux"), QStringLiteral("discord"),
        QStringLiteral("com.discordapp.Discord"), QStringLiteral("signal-desktop"), QStringLiteral("org.signal.Signal"),
        QStringLiteral("whatsapp-desktop"), QStringLiteral("telegramdesktop"), QStringLiteral("t3code")};
    return table;
}

bool supportsComposerAutoFocus(const std::optional<QString>& bundleIdentifier) {
    if (!bundleIdentifier || bundleIdentifier->isEmpty()) return false;
    // Entries are compared whole, ignoring case: "Slack" matches "slack", but "slack-beta" does
    // not.
    return std::any_of(supportedAppBundlePrefixes().begin(), supportedAppBundlePrefixes().end(),
                       [&](const QString& entry) { return entry.compare(*bundleIdentifier, Qt::CaseInsensitive) == 0; });
}

Services Services::live() {
    return {platform::Accessibility::shared(), platform::Workspace::shared(), platform::Input::shared()};
}

void ensureFocused(std::int64_t pid, const std::optional<QString>& bundleIdentifier, bool requireTextArea,
                   const std::optional<QString>& expectedThreadTitle, std::function<void()> completion, Services services) {
    // Requiring a text area lifts the restriction to listed applications. Even a refused request
    // posts its completion instead of calling it here, so callers see the same order of events in
    // both cases.
    if (pid <= 0 || (!requireTextArea && !supportsComposerAutoFocus(bundleIdentifier))) {
        platform::mainAsync(std::move(completion));
        return;
    }
    // Even the trust check asks the session bus: never on the main thread.
    platform::globalAsync(
        [=, services = std::move(services), completion = std::move(completion)]() mutable {
            // The arguments were captured by value, because ensureFocused has normally returned by
            // the time this runs.
            if (services.accessibility->isTrusted(false)) performFocus(pid, requireTextArea, expectedThreadTitle, services);
            platform::mainAsync(std::move(completion));
        },
        platform::QualityOfService::userInitiated);
}

bool titleMatches(const std::optional<QString>& title, const std::optional<QString>& expected) {
    const QString wanted = expected ? trimmed(*expected) : QString();
    // With no expected title, or a blank one, there is nothing to compare and any window will do,
    // even an untitled one.
    if (wanted.isEmpty()) return true;
    const QString shown = title ? trimmed(*title) : QString();
    if (shown.isEmpty()) return false;
    // Searches for the start of the expected title anywhere in the shown one, so an application
    // name or counter in front of it does no harm.
    return platform::foldedFind(shown, wanted.left(titlePrefix)).has_value();
}

Candidate readCandidate(AccessibleElement& element, const std::optional<QString>& knownRole) {
    Candidate candidate;
    // collectTextAreas has already read the role and passes it in, which spares a second query.
    candidate.role = knownRole ? *knownRole : element.role().value_or(QString());
    candidate.description = element.descriptionText();
    candidate.placeholder = element.placeholder();
    candidate.subrole = element.subrole();
    // A subrole reported by the element wins; the placeholder is judged only when there is none.
    if (!candidate.subrole && isSearchPlaceholder(candidate.placeholder))
        candidate.subrole = AccessibleElement::searchFieldSubrole;
    // A missing frame becomes a null rectangle. isAlreadyEditableFocus then skips its size test,
    // while bestCandidate rejects the element as too narrow.
    candidate.frame = element.frame().value_or(QRect());
    // If the states can't be read, the defaults stand: enabled, but not focusable, editable or
    // focused.
    if (const auto states = element.states()) {
        candidate.isEnabled = states->enabled;
        candidate.isFocusable = states->focusable;
        candidate.isEditable = states->editable;
        candidate.isFocused = states->focused;
    }
    for (const QString& action : element.actionNames()) candidate.supportsPress |= pressActions.contains(action);
    candidate.identifier = element.accessibleID();
    return candidate;
}

bool isSearchPlaceholder(const std::optional<QString>& placeholder) {
    // The first word of the hint, in the interface languages: toolkits outside the web rarely say
    // "search box" in any other way.
    static const QSet<QString> words{
        QStringLiteral("search"),    QStringLiteral("find"),    QStringLiteral("filter"),  QStringLiteral("suchen"),
        QStringLiteral("suche"),     QStringLiteral("rechercher"), QStringLiteral("recherche"), QStringLiteral("buscar"),
        QStringLiteral("pesquisar"), QStringLiteral("procurar"), QStringLiteral("szukaj"), QStringLiteral("wyszukaj"),
        QStringLiteral("ara"),       QStringLiteral("filtrele")};
    if (!placeholder) return false;
    const QString text = trimmed(*placeholder);
    qsizetype end = 0;
    while (end < text.size() && text[end].isLetter()) ++end;
    // Only the leading run of letters counts: "Find…" yields "find" and matches, while "Searching"
    // stays whole and does not. Text that starts with a digit or symbol yields an empty word,
    // which is not in the set.
    return words.contains(text.left(end).toLower());
}

// Decides whether the present focus can be left alone. It demands real editability, whereas
// bestCandidate also accepts a placeholder as a sign of it.
bool isAlreadyEditableFocus(const Candidate& c, bool requireTextArea) {
    if (!c.isEnabled || !c.isEditable || c.subrole == AccessibleElement::searchFieldSubrole) return false;
    // Known frames under 40 by 14 are refused. These limits are lower than the 80 by 16 in
    // bestCandidate, as this element already holds the focus.
    if (!c.frame.isNull() && (c.frame.width() < 40 || c.frame.height() < 14)) return false;
    if (requireTextArea) return c.role == AccessibleElement::textAreaRole;
    return c.role == AccessibleElement::textAreaRole || c.role == AccessibleElement::textFieldRole ||
           c.role == QStringLiteral("AXComboBox") || c.role == QStringLiteral("combo box");
}

// Filters the candidates, then keeps a running best. The result is an index into the vector passed
// in, not into the filtered list, and is empty when nothing qualifies.
std::optional<std::size_t> bestCandidate(const std::vector<Candidate>& candidates, const std::optional<QRect>& windowFrame,
                                         bool allowsTextField) {
    // Without a usable window frame, both the containment test and the preference for the lower
    // half are dropped.
    const bool windowCounts = windowFrame && windowFrame->width() > 0 && windowFrame->height() > 0;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const bool role = c.role == AccessibleElement::textAreaRole || (allowsTextField && c.role == AccessibleElement::textFieldRole);
        // A non-blank placeholder stands in for the editable state, for elements that show a hint
        // but don't report being editable.
        const bool editable = c.isEditable || (c.placeholder && !trimmed(*c.placeholder).isEmpty());
        if (role && c.subrole != AccessibleElement::searchFieldSubrole &&
            (!c.identifier || !messageHistoryIdentifiers.contains(*c.identifier)) && c.isEnabled &&
            (c.isFocusable || c.supportsPress) && editable && c.frame.width() >= 80 && c.frame.height() >= 16 &&
            (!windowCounts || windowFrame->contains(centre(c.frame))))
            kept.push_back(i);
    }
    if (kept.empty()) return std::nullopt;
    // Edges as real numbers: the bottom edge is y + height, the vertical centre y + height / 2.
    const auto bottom = [](const QRect& r) { return double(r.y()) + r.height(); };
    const auto middle = [](const QRect& r) { return double(r.y()) + r.height() / 2.0; };
    std::size_t best = kept.front();
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const Candidate& c = candidates[kept[k]];
        const Candidate& b = candidates[best];
        bool replaces;
        const double windowMiddle = windowCounts ? middle(*windowFrame) : 0;
        const bool cLower = windowCounts && middle(c.frame) >= windowMiddle;
        const bool bLower = windowCounts && middle(b.frame) >= windowMiddle;
        // The half of the window comes first. In a window from y 0 to 800, a field centred at 420
        // beats one centred at 390, whatever their widths.
        if (windowCounts && cLower != bLower) {
            replaces = cLower;
        } else if (std::abs(bottom(c.frame) - bottom(b.frame)) > 1) {
            // Within the same half, the lower bottom edge wins: 760 beats 700. Edges no more than
            // one pixel apart count as level and fall through to width.
            replaces = bottom(c.frame) > bottom(b.frame);
        } else {
            replaces = c.frame.width() > b.frame.width();
        }
        // Replacement needs a strict gain, so of two equal candidates the one collected first
        // stays.
        if (replaces) best = kept[k];
    }
    return best;
}

AccessibleElementRef focusedOrFirstWindow(AccessibleElement& application) {
    const auto isWindow = [&](const AccessibleElementRef& window) {
        return window && window->identity() != application.identity() &&
               window->role() != AccessibleElement::applicationRole;
    };
    // The focused window is preferred, but a reference that is the application itself or carries
    // its role is refused, and the window list is tried instead.
    if (auto focused = application.focusedWindow(); isWindow(focused)) return focused;
    for (AccessibleElementRef& window : application.windows()) {
        if (isWindow(window)) return window;
    }
    return nullptr;
}

// Walks the tree depth first and returns the text elements in the order met. It only ever sets
// sawEmptyWebArea to true, so the caller must clear it before each call.
std::vector<std::pair<AccessibleElementRef, Candidate>> collectTextAreas(const AccessibleElementRef& window,
                                                                        bool includesTextFields, bool& sawEmptyWebArea) {
    std::vector<std::pair<AccessibleElementRef, Candidate>> found;
    std::unordered_set<QString> visited;
    std::function<void(const AccessibleElementRef&, int)> walk = [&](const AccessibleElementRef& element, int depth) {
        if (int(visited.size()) >= mostVisited || depth > deepest) return;
        // Identities already seen are skipped, so a tree that links back to itself ends and no
        // element is listed twice.
        if (!visited.insert(element->identity()).second) return;
        const QString role = element->role().value_or(QString());
        if (skippedRoles.contains(role)) return;
        if (role == AccessibleElement::textAreaRole || (includesTextFields && role == AccessibleElement::textFieldRole)) {
            found.emplace_back(element, readCandidate(*element, role));
            // A text element is a leaf for this search; its own children are not visited.
            return;
        }
        const auto children = element->children();
        if (role == AccessibleElement::webAreaRole && children.empty()) {
            // A web area without children may not have filled its tree yet, so the caller is told
            // that another pass could find more.
            sawEmptyWebArea = true;
            return;
        }
        for (const AccessibleElementRef& child : children) {
            // The same limit as at the top of walk, tested here to avoid looping over the
            // remaining siblings once it is reached.
            if (int(visited.size()) > mostVisited - 1) break;
            walk(child, depth + 1);
        }
    };
    if (window) walk(window, 0);
    return found;
}

void performFocus(std::int64_t pid, bool requireTextArea, const std::optional<QString>& expectedThreadTitle,
                  const Services& services) {
    const AccessibleElementRef application = services.accessibility->application(pid);
    if (!application) return;
    if (expectedThreadTitle && !trimmed(*expectedThreadTitle).isEmpty())
        waitForThreadTitle(*application, trimmed(*expectedThreadTitle));
    if (const AccessibleElementRef focused = application->focusedElement()) {
        // Leaves the caret where it is when the focused element already suits.
        if (isAlreadyEditableFocus(readCandidate(*focused), requireTextArea)) return;
    }
    const AccessibleElementRef window = focusedOrFirstWindow(*application);
    if (!window) return;
    const std::optional<QRect> windowFrame = window->frame();
    const auto deadline = Clock::now() + collectionWait;
    std::vector<std::pair<AccessibleElementRef, Candidate>> collected;
    for (;;) {
        bool emptyWebArea = false;
        collected = collectTextAreas(window, !requireTextArea, emptyWebArea);
        // Another pass is made only when nothing was found and a web area was empty. The deadline
        // is tested after collecting, so one pass takes place even if it alone uses up the 400 ms.
        if (!collected.empty() || !emptyWebArea || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(collectionRetry);
    }
    std::vector<Candidate> candidates;
    // Copied in the same order, so the index from bestCandidate also selects the matching element
    // in collected.
    for (const auto& [element, candidate] : collected) candidates.push_back(candidate);
    const auto chosen = bestCandidate(candidates, windowFrame, !requireTextArea);
    if (!chosen) return;
    const auto& [element, candidate] = collected[*chosen];
    if (candidate.isFocused) return;
    if (candidate.isFocusable) {
        element->grabFocus();
        // Gives the application 50 ms to act before the state is read again, as the outcome is
        // judged by that state and not by the call.
        std::this_thread::sleep_for(settle);
    }
    if (!isFocusedNow(*element) && candidate.supportsPress) {
        // Performs the first suitable action in the element's own order, then stops, so that one
        // element is not pressed twice.
        for (const QString& action : element->actionNames()) {
            if (pressActions.contains(action)) {
                element->performAction(action);
                break;
            }
        }
        std::this_thread::sleep_for(settle);
    }
    if (isFocusedNow(*element)) return;
    // A click only into the target's own window while it is in front.
    if (services.workspace->frontmostApplication() == pid && windowFrame && windowFrame->width() > 0 &&
        windowFrame->height() > 0 && windowFrame->contains(centre(candidate.frame))) {
        // The last resort, reached when neither focus nor press took effect. The frame and the
        // window use the same desktop coordinates, so the centre needs no conversion.
        services.input->click(centre(candidate.frame));
        std::this_thread::sleep_for(settle);
    }
}

} // namespace zentrope::SendToComposerFocus

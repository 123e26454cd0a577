// How a scrolling capture finds its target: the record's discovery half.

#include "ScrollingCaptureTarget.h"

#include "Accessibility.h"
#include "Input.h"
#include "ScrollTargetCoordinates.h"
#include "WindowList.h"
#include "ZentropeLocalisation.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <deque>
#include <set>
#include <thread>

namespace zentrope {

using platform::AccessibleElement;
using platform::AccessibleElementRef;

namespace {

// Both walks are bounded, so a cyclic or huge tree of another application cannot stall a capture.
constexpr int ancestorLimit = 32;
// Counts the elements taken off the queue, repeated ones included, so the walk ends even when the
// same elements keep coming back.
constexpr int descendantLimit = 600;
// In points, for both sides of a view. It decides whether an element is considered at all and
// whether trimming a scroll bar may shrink its frame.
constexpr double minimumViewport = 100;
// Discovery waits this long before it asks a second time for the focused element, and again before
// a second walk through the window: at most 300 ms in one search.
constexpr std::chrono::milliseconds focusRetryPause{150};

double area(const Rect& rect) { return rect.width() * rect.height(); }

} // namespace

ScrollingCaptureTarget::Services ScrollingCaptureTarget::Services::current(std::vector<platform::ScreenInfo> screens) {
    return {platform::Accessibility::shared(), platform::Input::shared(), platform::WindowList::shared(),
            std::move(screens), std::int64_t(QCoreApplication::applicationPid()),
            [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

// Asked only once an element has proved to have no scroll bar that can be set. Elements of other
// roles are then dropped, since nothing suggests that they take the wheel.
bool ScrollingCaptureTarget::supportsEventScrolling(const QString& role) {
    return role == AccessibleElement::webAreaRole || role == AccessibleElement::scrollAreaRole;
}

// The smaller frame wins, as the inner view is the likelier one to be scrolled: 400 × 300 replaces
// 800 × 600. Equal areas keep the current one, so the order of a walk settles ties.
bool ScrollingCaptureTarget::shouldPreferEventScrollFrame(const Rect& candidate, const std::optional<Rect>& current) {
    // Two negative sides would multiply to a positive area, so both are checked before the areas
    // are compared.
    if (candidate.width() <= 0 || candidate.height() <= 0) return false;
    return !current || area(candidate) < area(*current);
}

// Cuts a strip as wide as the scroll bar off the right edge and, if asked, off the bottom and the
// left too. A bar 15.4 points wide gives a strip of 16: a frame of 800 × 600 becomes 784 × 584
// with the bottom cut, or 768 × 600 with the left cut instead.
Rect ScrollingCaptureTarget::unobscuredScrollFrame(const Rect& frame, const Rect& scrollbarFrame,
                                                   bool trimContainedScrollbar, bool trimBottomEdge, bool trimLeftEdge) {
    // With the flag off, only a bar that reaches outside the frame leads to trimming.
    if (!trimContainedScrollbar && frame.contains(scrollbarFrame)) return frame;
    const double strip = std::min(32.0, std::max(0.0, std::ceil(scrollbarFrame.width())));
    const double bottom = trimBottomEdge ? strip : 0;
    const double left = trimLeftEdge ? strip : 0;
    const double width = frame.width() - strip - left;
    const double height = frame.height() - bottom;
    // A strip is given up rather than the view: a frame 110 wide less 16 would leave 94, so it
    // comes back whole, scroll bar included.
    if (width < minimumViewport || height < minimumViewport) return frame;
    // With y running down, the bottom strip only shortens the height, and the top edge stays where
    // it was.
    return Rect(frame.minX() + left, frame.minY(), width, height);
}

// Holds the services by reference, so it must not outlive them. The application's name is copied
// into each target when that is made, so it has to be set before the first walk.
struct ScrollingCaptureTarget::Discovery {
    const Services& services;
    QString applicationName;

    std::optional<Rect> frame(AccessibleElement& element) const {
        const auto pixels = element.frame();
        if (!pixels) return std::nullopt;
        return ScrollTargetCoordinates::quartzRect(*pixels, services.screens);
    }

    std::unique_ptr<ScrollingCaptureTarget> make() const {
        auto target = std::make_unique<ScrollingCaptureTarget>(services);
        target->applicationName = applicationName;
        return target;
    }

    // Judges a single element, without looking at its parents or children. A settable scroll bar
    // with a real range gives a target moved by values; otherwise a web or scroll area with a
    // known process gives one moved by wheel events. Null means that the element is of no use, and
    // the walks go on.
    std::unique_ptr<ScrollingCaptureTarget> target(const AccessibleElementRef& element) const {
        const QString role = element->role().value_or(QStringLiteral("unknown"));
        const auto bounds = frame(*element);
        // Measured after conversion to points: at scale 2, an element 180 pixels wide is 90 points
        // and is passed over.
        if (!bounds || bounds->width() < minimumViewport || bounds->height() < minimumViewport) return nullptr;
        const bool isScrollArea = role == AccessibleElement::scrollAreaRole;

        const AccessibleElementRef scrollBar = element->verticalScrollBar();
        const auto scrollBarFrame = scrollBar ? frame(*scrollBar) : std::nullopt;
        if (scrollBar && scrollBar->isValueSettable() == true) {
            const double minimum = scrollBar->minimumValue().value_or(0);
            const double maximum = scrollBar->maximumValue().value_or(1);
            // A range of nothing means that the bar has nowhere to go. The element is not rejected
            // for it, but falls through to the test for wheel events.
            if (maximum - minimum > 0.000001) {
                auto target = make();
                // A scroll bar inside the view is no part of the content, whatever the view's role;
                // a bottom edge that stays put is cut by the stitcher, where there is one.
                target->quartzFrame =
                    scrollBarFrame ? unobscuredScrollFrame(*bounds, *scrollBarFrame, true, isScrollArea) : *bounds;
                target->minimumValue = minimum;
                target->maximumValue = maximum;
                target->originalValue = scrollBar->value().value_or(minimum);
                target->scrollBar = scrollBar;
                // Kept although the scroll bar does the moving: the driver changes to wheel events
                // when the bar takes a value and the view stays put.
                target->scrollEventElement = element;
                target->wheelFallbackPID = element->processID();
                return target;
            }
        }
        if (!supportsEventScrolling(role)) return nullptr;
        const auto processID = element->processID();
        if (!processID) return nullptr;
        auto target = make();
        if (scrollBarFrame) {
            target->quartzFrame = unobscuredScrollFrame(*bounds, *scrollBarFrame, true, isScrollArea);
        } else if (role == AccessibleElement::webAreaRole) {
            // The page's own scroll bar, drawn at its right edge, is trimmed on both sides.
            const Rect scroller(bounds->maxX() - webAreaScrollerWidth, bounds->minY(), webAreaScrollerWidth, bounds->height());
            target->quartzFrame = unobscuredScrollFrame(*bounds, scroller, true, false, true);
        } else {
            target->quartzFrame = *bounds;
        }
        target->scrollEventPID = processID;
        target->scrollEventElement = element;
        // Scroll areas are sent lines and web areas pixels. The driver takes a line target's frame
        // after a fixed pause, but waits for a pixel target to stand still, as it may glide.
        target->scrollEventUsesLines = isScrollArea;
        if (const auto pointer = services.input->pointerLocation()) {
            target->originalPointerLocation = ScrollTargetCoordinates::quartzPoint(*pointer, services.screens);
        }
        return target;
    }

    // An Accessibility target on the chain of parents wins at once; else the smallest event target.
    std::unique_ptr<ScrollingCaptureTarget> scrollableAncestor(AccessibleElementRef element) const {
        std::unique_ptr<ScrollingCaptureTarget> kept;
        std::set<QString> seen;
        for (int looked = 0; element && looked < ancestorLimit; ++looked) {
            // An element met twice on the way up means that the parents form a ring, and
            // everything above it has been looked at already.
            if (!seen.insert(element->identity()).second) break;
            if (auto found = target(element)) {
                if (!found->usesScrollEvents()) return found;
                if (shouldPreferEventScrollFrame(found->quartzFrame, kept ? std::optional(kept->quartzFrame) : std::nullopt))
                    kept = std::move(found);
            }
            element = element->parent();
        }
        return kept;
    }

    // The largest Accessibility target among the descendants, else the smallest event target.
    std::unique_ptr<ScrollingCaptureTarget> largestScrollableDescendant(const AccessibleElementRef& root) const {
        std::unique_ptr<ScrollingCaptureTarget> keptValue;
        std::unique_ptr<ScrollingCaptureTarget> keptEvents;
        std::deque<AccessibleElementRef> queue{root};
        std::set<QString> seen;
        for (int taken = 0; !queue.empty() && taken < descendantLimit; ++taken) {
            AccessibleElementRef element = std::move(queue.front());
            queue.pop_front();
            // Unlike on the chain of parents, a repeated element ends only its own branch; the
            // others in the queue are still to be looked at.
            if (!seen.insert(element->identity()).second) continue;
            if (auto found = target(element)) {
                if (!found->usesScrollEvents()) {
                    // Every target has a positive area, so the first one found beats 0. Among
                    // equals the earlier stays, which in this breadth-first walk is the one nearer
                    // the window.
                    const double largest = keptValue ? area(keptValue->quartzFrame) : 0;
                    if (area(found->quartzFrame) > largest) keptValue = std::move(found);
                } else if (shouldPreferEventScrollFrame(found->quartzFrame,
                                                        keptEvents ? std::optional(keptEvents->quartzFrame) : std::nullopt)) {
                    keptEvents = std::move(found);
                }
            }
            // The children of an element that gave a target are queued as well, so nested views
            // compete with the one around them.
            for (AccessibleElementRef& child : element->children()) queue.push_back(std::move(child));
        }
        return keptValue ? std::move(keptValue) : std::move(keptEvents);
    }

    // The focused application unless it is this one, else that of the frontmost other window.
    std::expected<AccessibleElementRef, CaptureError> frontmostApplication() const {
        if (AccessibleElementRef focused = services.accessibility->focusedApplication()) {
            const auto processID = focused->processID();
            if (processID && *processID != services.ownProcessID) return focused;
        }
        if (const auto windows = services.windowList->windows(services.screens)) {
            for (const platform::WindowInfo& window : *windows) {
                if (!window.isOnScreen || !window.processID || *window.processID == services.ownProcessID || window.layer != 0)
                    continue;
                if (AccessibleElementRef application = services.accessibility->application(*window.processID))
                    return application;
                // Only the first window that passes the test counts. When its application cannot
                // be reached, the search ends instead of moving on to a window further down the
                // list.
                break;
            }
        }
        return std::unexpected(CaptureError::noScrollableContent());
    }
};

// Kept apart from the error for no scrollable content, because `frontmost` passes this one on and
// lets the other give way to what the accessibility interface said.
CaptureError ScrollingCaptureTarget::unknownWindowProcess() {
    return CaptureError::unavailable(
        L("Zentrope cannot tell which program shows the window under the pointer, so it cannot scroll it. Programs that run "
          "on another computer cannot be scrolled."));
}

std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError>
ScrollingCaptureTarget::windowUnderPointer(const Services& services) {
    const auto pointer = services.input->pointerLocation();
    const auto windows = services.windowList->windows(services.screens);
    if (!pointer || !windows) return std::unexpected(CaptureError::noScrollableContent());
    for (const platform::WindowInfo& window : *windows) {
        // Pointer and window frame are both in device pixels here, so they are compared without
        // conversion.
        if (!window.isOnScreen || window.isOwn || !window.pixelFrame.contains(*pointer)) continue;
        // A window on another layer covers the place and would take the wheel, so the windows
        // listed after it are not tried.
        if (window.layer != 0) return std::unexpected(CaptureError::noScrollableContent());
        // Wheel events go to whatever window is under the pointer; the process is needed only to
        // bring the window forward and to know it is still there. Tk and MuPDF do not name theirs.
        const auto processID = services.windowList->processOf(window);
        if (!processID) return std::unexpected(unknownWindowProcess());
        if (*processID == services.ownProcessID) return std::unexpected(CaptureError::noScrollableContent());
        auto target = std::make_unique<ScrollingCaptureTarget>(services);
        target->applicationName = window.applicationName.isEmpty() ? L("the frontmost app") : window.applicationName;
        // The whole window for now: the driver scrolls one step, compares the frames before and
        // after, and narrows this frame to the part that moved.
        target->quartzFrame = window.quartzFrame;
        target->scrollEventPID = processID;
        target->scrollEventUsesLines = true;
        target->findsViewportFromFrames = true;
        target->originalPointerLocation = ScrollTargetCoordinates::quartzPoint(*pointer, services.screens);
        return target;
    }
    return std::unexpected(CaptureError::noScrollableContent());
}

std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError>
ScrollingCaptureTarget::frontmost(const Services& services) {
    // Without the accessibility interface, or where it shows nothing to scroll, the window under
    // the pointer is scrolled by wheel events: terminals and many applications never take part.
    // The desktop's assistive technologies are the person's setting: only they turn them on.
    std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError> found =
        std::unexpected(CaptureError::accessibilityPermissionMissing());
    // Without trust, `found` keeps the permission error it was given above, and that is what the
    // caller gets if no window can be scrolled either.
    if (services.accessibility->isTrusted(false)) found = accessibleTarget(services);
    if (found) return found;
    auto window = windowUnderPointer(services);
    // With no window to scroll, what the interface said stands; a window that cannot be
    // scrolled says why itself.
    if (window || window.error() != CaptureError::noScrollableContent()) return window;
    return found;
}

// Tries the focused element's parents, then those of the element under the pointer, then
// everything in the focused window. A target moved by values ends the first two searches at once;
// one moved by wheel events is only remembered.
std::expected<std::unique_ptr<ScrollingCaptureTarget>, CaptureError>
ScrollingCaptureTarget::accessibleTarget(const Services& services) {
    Discovery discovery{services, {}};
    const auto application = discovery.frontmostApplication();
    if (!application) return std::unexpected(application.error());
    const auto processID = (*application)->processID();
    if (!processID || *processID == services.ownProcessID) return std::unexpected(CaptureError::noScrollableContent());
    const auto name = (*application)->title();
    discovery.applicationName = name && !name->isEmpty() ? *name : L("the frontmost app");

    std::unique_ptr<ScrollingCaptureTarget> candidate;
    AccessibleElementRef focus = (*application)->focusedElement();
    if (!focus) {
        services.sleep(focusRetryPause);
        focus = (*application)->focusedElement();
    }
    if (focus) {
        auto found = discovery.scrollableAncestor(focus);
        if (found && !found->usesScrollEvents()) return found;
        candidate = std::move(found);
    }

    if (const auto pointer = services.input->pointerLocation()) {
        const AccessibleElementRef underPointer = (*application)->elementAt(*pointer);
        // The process is known to be set here, so an element that does not name its own fails the
        // comparison, just like one of another application.
        if (underPointer && underPointer->processID() == processID) {
            auto found = discovery.scrollableAncestor(underPointer);
            if (found && !found->usesScrollEvents()) return found;
            if (found && shouldPreferEventScrollFrame(found->quartzFrame,
                                                      candidate ? std::optional(candidate->quartzFrame) : std::nullopt))
                candidate = std::move(found);
        }
    }

    AccessibleElementRef window = (*application)->focusedWindow();
    if (!window) return std::unexpected(CaptureError::noScrollableContent());
    // Anything found in the window wins over the remembered candidate, even a target moved by
    // wheel events.
    if (auto found = discovery.largestScrollableDescendant(window)) return found;
    services.sleep(focusRetryPause);
    // The window is asked for anew, as the focus may have moved to another one during the pause.
    window = (*application)->focusedWindow();
    if (window) {
        if (auto found = discovery.largestScrollableDescendant(window)) return found;
    }
    // Reached only when neither walk through the window gave a target.
    if (candidate) return candidate;
    return std::unexpected(CaptureError::noScrollableContent());
}

} // namespace zentrope

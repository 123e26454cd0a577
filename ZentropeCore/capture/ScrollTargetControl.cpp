// What a scrolling capture does with its target: the record's control half.

#include "ScrollingCaptureTarget.h"

#include "Input.h"
#include "ScrollTargetCoordinates.h"
#include "WindowList.h"
#include "ZentropeLocalisation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

namespace zentrope {

using platform::AccessibleElementRef;

namespace {

constexpr int anchorLimit = 600;
constexpr double linePoints = 40;

CaptureError lostAccess() {
    return CaptureError::unavailable(L("Zentrope lost access to the scrollable content. Keep the target app open and try again."));
}
CaptureError lostControl() {
    return CaptureError::unavailable(L("Zentrope lost control of the scrollable content. Keep the target app open and try again."));
}
CaptureError noScrollEvent() { return CaptureError::unavailable(L("Zentrope could not create a browser scrolling event.")); }

int roundedPixels(double points, double captureScale) {
    return int(std::lround(points * std::max(1.0, captureScale)));
}

} // namespace

int ScrollWheelEvent::clicks(double pointsPerClick) const {
    const double points = usesLines ? double(amount) * linePoints : double(amount);
    const int count = std::max(1, int(std::lround(std::abs(points) / pointsPerClick)));
    return amount < 0 ? -count : count;
}

ScrollWheelEvent ScrollingCaptureTarget::makeBrowserScrollEvent(Point location, std::int32_t offset, bool usesLines) {
    std::int32_t amount = offset;
    if (usesLines) {
        amount = offset / std::int32_t(linePoints);
        if (amount == 0) amount = offset < 0 ? -1 : 1;
    }
    return {location, amount, 0, usesLines, usesLines ? 0 : 1};
}

Point ScrollingCaptureTarget::scrollEventLocation(const Rect& frame, const std::vector<Rect>& excluding,
                                                  const std::optional<Point>& preferred) {
    const auto free = [&](Point point) {
        return std::none_of(excluding.begin(), excluding.end(), [&](const Rect& rect) { return rect.contains(point); });
    };
    if (preferred && frame.contains(*preferred) && free(*preferred)) return *preferred;
    const Point centre{frame.midX(), frame.midY()};
    if (free(centre)) return centre;
    // The view lies around where the person pointed, or around the middle: a window's edges hold
    // its title bar and borders, which take the wheel for something else or not at all.
    const Point aim = preferred && frame.contains(*preferred) ? *preferred : centre;
    const auto distance = [&](Point point) { return std::hypot(point.x - aim.x, point.y - aim.y); };
    std::optional<Point> nearest;
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            const Point point{frame.minX() + (column + 0.5) * frame.width() / 9,
                              frame.minY() + (row + 0.5) * frame.height() / 9};
            if (free(point) && (!nearest || distance(point) < distance(*nearest))) nearest = point;
        }
    }
    return nearest.value_or(centre);
}

bool ScrollingCaptureTarget::switchToScrollEvents() {
    if (!wheelFallbackPID) return false;
    scrollEventPID = wheelFallbackPID;
    scrollEventUsesLines = true;
    wheelStartValue_ = scrollBar ? scrollBar->value() : std::nullopt;
    if (const auto pointer = services_.input->pointerLocation())
        originalPointerLocation = ScrollTargetCoordinates::quartzPoint(*pointer, services_.screens);
    return true;
}

std::expected<double, CaptureError> ScrollingCaptureTarget::currentValue() {
    const auto value = scrollBar ? scrollBar->value() : std::nullopt;
    if (!value) return std::unexpected(lostAccess());
    return *value;
}

std::expected<void, CaptureError> ScrollingCaptureTarget::setValue(double value) {
    if (!scrollBar) {
        return std::unexpected(CaptureError::unavailable(L("This scrollable content does not expose a position value.")));
    }
    if (value < minimumValue) value = minimumValue;
    if (value > maximumValue) value = maximumValue;
    if (!scrollBar->setValue(value)) return std::unexpected(lostControl());
    return {};
}

std::vector<Rect> ScrollingCaptureTarget::zentropeWindowFrames() const {
    std::vector<Rect> frames;
    const auto windows = services_.windowList->windows(services_.screens);
    if (!windows) return frames;
    for (const platform::WindowInfo& window : *windows) {
        if (window.isOnScreen && window.processID == services_.ownProcessID) frames.push_back(window.quartzFrame);
    }
    return frames;
}

// Wheel events go to the window under the pointer whether it is active or not; activating
// brings it above windows that may cover the view, which an active window already is.
void ScrollingCaptureTarget::comeForward() {
    platform::Input& input = *services_.input;
    if (!scrollEventPID || !input.isProcessRunning(*scrollEventPID) || input.isApplicationActive(*scrollEventPID)) return;
    input.activateApplication(*scrollEventPID);
    services_.sleep(activationPause);
}

std::expected<void, CaptureError> ScrollingCaptureTarget::postClicks(int clicks) {
    platform::Input& input = *services_.input;
    if (!scrollEventPID || !input.isProcessRunning(*scrollEventPID)) return std::unexpected(noScrollEvent());
    const std::optional<Point> preferred = findsViewportFromFrames ? originalPointerLocation : std::nullopt;
    const Point location = scrollEventLocation(quartzFrame, zentropeWindowFrames(), preferred);
    comeForward();
    const QPoint pixel = ScrollTargetCoordinates::pixelPoint(location, services_.screens);
    if (!input.warpPointer(pixel) || !input.postPointerMotion(pixel) || !input.postWheelClicks(clicks)) {
        return std::unexpected(noScrollEvent());
    }
    return {};
}

std::expected<int, CaptureError> ScrollingCaptureTarget::postScroll(std::int32_t offset) {
    const ScrollWheelEvent event = makeBrowserScrollEvent({}, offset, scrollEventUsesLines);
    int clicks = event.clicks(pointsPerWheelClick);
    if (pointsPerClick_ > 0) {
        // Each toolkit scrolls its own distance per click; once a step measured it, a step takes
        // as many whole clicks as fit in it, so views that scroll little per click need no more steps.
        const int measured = std::max(1, int(std::abs(offset) / pointsPerClick_));
        clicks = offset < 0 ? -measured : measured;
    }
    if (auto posted = postClicks(clicks); !posted) return std::unexpected(posted.error());
    return clicks;
}

std::map<QString, std::vector<double>> ScrollingCaptureTarget::visibleAnchorPositions() {
    std::map<QString, std::vector<double>> anchors;
    if (!scrollEventElement) return anchors;
    std::deque<AccessibleElementRef> queue{scrollEventElement};
    std::set<QString> seen;
    for (int taken = 0; !queue.empty() && taken < anchorLimit; ++taken) {
        AccessibleElementRef element = std::move(queue.front());
        queue.pop_front();
        if (!seen.insert(element->identity()).second) continue;
        if (const auto pixels = element->frame()) {
            const Rect frame = ScrollTargetCoordinates::quartzRect(*pixels, services_.screens);
            const bool inside = frame.minY() >= quartzFrame.minY() && frame.maxY() <= quartzFrame.maxY();
            if (frame.width() > 0 && frame.height() > 0 && inside) {
                const QString key = element->role().value_or(QString()) + QLatin1Char('|') +
                                    element->title().value_or(QString()) + QLatin1Char('|') +
                                    element->valueText().value_or(QString()) + QLatin1Char('|') +
                                    element->descriptionText().value_or(QString()) + QLatin1Char('|') +
                                    QString::number(std::lround(frame.width())) + QLatin1Char('x') +
                                    QString::number(std::lround(frame.height()));
                anchors[key].push_back(frame.midY());
            }
        }
        for (AccessibleElementRef& child : element->children()) queue.push_back(std::move(child));
    }
    return anchors;
}

std::expected<void, CaptureError> ScrollingCaptureTarget::scrollDown(std::int32_t points) {
    // A step sent again is measured from where the step first began.
    const bool again = pendingScrollOffset.has_value();
    if (!again) pendingAnchorPositions = visibleAnchorPositions();
    const std::int32_t step = std::max<std::int32_t>(1, points);
    const auto clicks = postScroll(-step);
    if (!clicks) return std::unexpected(clicks.error());
    pendingScrollOffset = again ? *pendingScrollOffset + step : step;
    pendingClicks_ = pendingClicks_.value_or(0) + *clicks;
    return {};
}

std::expected<void, CaptureError> ScrollingCaptureTarget::nudge(int clicks) { return postClicks(clicks); }

std::optional<bool> ScrollingCaptureTarget::reportedEnd() {
    if (!scrollBar || !usesScrollEvents() || !wheelStartValue_) return std::nullopt;
    const auto value = scrollBar->value();
    if (!value) return std::nullopt;
    const double maximum = scrollBar->maximumValue().value_or(maximumValue);
    const double range = maximum - minimumValue;
    // A bar that never moved with the wheel says nothing about where the view stands.
    if (range <= 0 || std::abs(*value - *wheelStartValue_) <= range / 8192) return std::nullopt;
    return *value >= maximum - range / 4096;
}

std::optional<int> ScrollingCaptureTarget::observedScrollDisplacement(double captureScale) {
    if (pendingAnchorPositions.empty()) return std::nullopt;
    const auto now = visibleAnchorPositions();
    std::vector<double> moved;
    for (const auto& [key, before] : pendingAnchorPositions) {
        const auto after = now.find(key);
        if (before.size() != 1 || after == now.end() || after->second.size() != 1) continue;
        const double difference = before.front() - after->second.front();
        if (difference > 0.5) moved.push_back(difference);
    }
    if (moved.empty()) return std::nullopt;
    std::sort(moved.begin(), moved.end());
    return std::max(1, roundedPixels(moved[moved.size() / 2], captureScale));
}

std::optional<int> ScrollingCaptureTarget::requestedDisplacement(double) const {
    // A wheel click moves each toolkit by its own amount, so no request here is exact enough to
    // stand in for a measurement; the stitcher measures instead.
    return std::nullopt;
}

void ScrollingCaptureTarget::confirmScroll(int displacementPixels, double captureScale) {
    const double points = std::round(double(displacementPixels) / std::max(1.0, captureScale));
    const double limited = std::clamp(points, 1.0, double(std::numeric_limits<std::int32_t>::max()));
    confirmedScrollOffsets.push_back(std::int32_t(limited));
    confirmedClicks_.push_back(pendingClicks_.value_or(0));
    confirmedPixels_.push_back(displacementPixels);
    if (pendingClicks_ && *pendingClicks_ != 0)
        pointsPerClick_ = std::max(pointsPerClick_, limited / std::abs(*pendingClicks_));
    pendingScrollOffset.reset();
    pendingClicks_.reset();
    pendingAnchorPositions.clear();
}

void ScrollingCaptureTarget::undoPendingScroll() {
    if (!pendingScrollOffset) return;
    if (pendingClicks_) (void)postClicks(-*pendingClicks_);
    pendingScrollOffset.reset();
    pendingClicks_.reset();
    services_.sleep(scrollBackPause);
    pendingAnchorPositions.clear();
}

void ScrollingCaptureTarget::discardUnmovedScroll() {
    pendingScrollOffset.reset();
    pendingClicks_.reset();
    pendingAnchorPositions.clear();
}

double ScrollingCaptureTarget::usualPixelsPerClick() const {
    // The last step may have been cut short by the content's end, and a step sent again may
    // have lost clicks on the way: the median of the others is the pace of a click.
    std::vector<double> paces;
    const std::size_t whole = confirmedPixels_.size() > 1 ? confirmedPixels_.size() - 1 : confirmedPixels_.size();
    for (std::size_t i = 0; i < whole; ++i) {
        if (confirmedClicks_[i] != 0) paces.push_back(double(confirmedPixels_[i]) / std::abs(confirmedClicks_[i]));
    }
    if (paces.empty()) return 0;
    std::nth_element(paces.begin(), paces.begin() + paces.size() / 2, paces.end());
    return paces[paces.size() / 2];
}

std::optional<int> ScrollingCaptureTarget::findStart(const std::function<Measure()>& measure, double pixelsPerClick) {
    double scale = 1;
    for (const platform::ScreenInfo& screen : services_.screens) scale = std::max(scale, screen.scale);
    // Steps that keep the view within reach of what it showed before, so that the start is seen
    // wherever it lies between two of them.
    const int clicks = std::max(1, int(quartzFrame.height() * scale * 0.6 / pixelsPerClick));
    // The way back fell short, most likely: up first, as far as the content goes, then down
    // as far as the capture went.
    const int limit = int(confirmedPixels_.size()) + 2;
    for (const int direction : {1, -1}) {
        for (int taken = 0; taken < limit; ++taken) {
            if (!postClicks(direction * clicks)) return std::nullopt;
            services_.sleep(scrollBackPause);
            const Measure now = measure();
            if (now.offsetFromStart) return now.offsetFromStart;
            if (!now.moved) break;
        }
    }
    return std::nullopt;
}

void ScrollingCaptureTarget::correctByMeasurement(const std::function<Measure()>& measure, double pixelsPerClick) {
    constexpr int attempts = 8;
    // Clicks up that keep the view within nine tenths of a viewport of where it was, so that
    // the start can still be measured from wherever they end (frames are matched down to an
    // overlap of a twentieth).
    double scale = 1;
    for (const platform::ScreenInfo& screen : services_.screens) scale = std::max(scale, screen.scale);
    const double viewportPixels = quartzFrame.height() * scale;
    bool wentToTop = false;
    std::optional<int> offset = measure().offsetFromStart;
    if (!offset) offset = findStart(measure, pixelsPerClick);
    for (int attempt = 0; attempt < attempts && offset && *offset != 0; ++attempt) {
        int clicks = int(std::lround(*offset / pixelsPerClick));
        if (clicks == 0) {
            // No whole click from here lands on the start. A view the person scrolled by the
            // wheel stands whole clicks below the top, so from the top it may: when these
            // clicks reach the top, the start lies within reach of measuring.
            const int towardsTop = int(viewportPixels * 0.9 / pixelsPerClick);
            if (wentToTop || towardsTop == 0) return;
            wentToTop = true;
            clicks = towardsTop;
        }
        if (!postClicks(clicks)) return;
        services_.sleep(scrollBackPause);
        const std::optional<int> next = measure().offsetFromStart;
        if (!next) {
            // Lost sight of the start: back to where it was last seen.
            (void)postClicks(-clicks);
            return;
        }
        // What clicks move near the ends is cut short: the pace seen here counts when it is larger.
        pixelsPerClick = std::max(pixelsPerClick, std::abs(*next - *offset) / double(std::abs(clicks)));
        offset = next;
    }
}

bool ScrollingCaptureTarget::restoreByScrollBar() {
    if (!scrollBar || !wheelStartValue_) return false;
    const double range = maximumValue - minimumValue;
    const double close = range / 8192;
    int clicks = 0;
    for (int step : confirmedClicks_) clicks += step;
    const auto now = scrollBar->value();
    // Only a bar seen to follow the wheel tells the pace of a click in its units.
    if (!now || clicks == 0 || std::abs(*now - *wheelStartValue_) <= close) return false;
    const double perClick = (*wheelStartValue_ - *now) / clicks; // clicks down are negative
    if (perClick <= 0) return false;
    constexpr int attempts = 8;
    std::optional<double> value = now;
    for (int attempt = 0; attempt < attempts && value && std::abs(*value - originalValue) > close; ++attempt) {
        const int back = int(std::lround((*value - originalValue) / perClick));
        if (back == 0) break;
        if (!postClicks(back)) return false;
        services_.sleep(scrollBackPause);
        value = scrollBar->value();
    }
    return value && std::abs(*value - originalValue) <= perClick / 2;
}

void ScrollingCaptureTarget::restore(const std::function<Measure()>& measure) {
    if (!usesScrollEvents()) {
        if (scrollBar) scrollBar->setValue(originalValue);
        return;
    }
    if (pendingScrollOffset) {
        if (pendingClicks_) (void)postClicks(-*pendingClicks_);
        pendingScrollOffset.reset();
        pendingClicks_.reset();
        services_.sleep(scrollBackPause);
    }
    // A scroll bar target that went on by wheel events: its bar may have taken a value that the
    // view never followed, and goes back to it; where the bar followed the wheel, it tells.
    const bool byBar = restoreByScrollBar();
    if (scrollBar) scrollBar->setValue(originalValue);
    if (!byBar) {
        // The view goes back by the distance its steps measured, in the clicks that cover it at a
        // click's usual pace. Unmeasured, by the clicks that made each step. What smooth
        // scrolling or a lost click made of them is corrected by measurement below.
        const double pace = usualPixelsPerClick();
        int clicks = 0;
        for (int step : confirmedClicks_) clicks -= step;
        if (pace > 0) {
            double pixels = 0;
            for (int step : confirmedPixels_) pixels += step;
            clicks = int(std::lround(pixels / pace));
        }
        if (clicks != 0) {
            (void)postClicks(clicks);
            services_.sleep(scrollBackPause);
        }
        if (measure && pace > 0) correctByMeasurement(measure, pace);
    }
    confirmedScrollOffsets.clear();
    confirmedClicks_.clear();
    confirmedPixels_.clear();
    pointsPerClick_ = 0;
    if (originalPointerLocation) {
        services_.input->warpPointer(ScrollTargetCoordinates::pixelPoint(*originalPointerLocation, services_.screens));
    }
}

} // namespace zentrope

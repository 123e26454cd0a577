#include "ScrollingCaptureDriver.h"

#include "CaptureGeometry.h"
#include "Dispatch.h"
#include "ScrollingCaptureStitcher.h"
#include "ScrollingCaptureTarget.h"
#include "ScreenGrabber.h"
#include "StillImageCapture.h"
#include "ZentropeLocalisation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <thread>

namespace zentrope {

namespace {

using Kind = ScrollingCaptureStitcher::AppendResult::Kind;
using Step = std::expected<void, CaptureFailure>;

std::unexpected<CaptureFailure> cancelled() { return std::unexpected(CaptureFailure::cancellation()); }

// How long the main thread may take to show or hide the caller's windows.
constexpr std::chrono::seconds mainThreadTimeout{10};

CaptureError mainThreadSilent() { return StillImageCapture::error(platform::GrabError::busy); }

// A run that never scrolled has nothing a screenshot would not give.
CaptureError notScrolled() {
    return CaptureError::unavailable(L("The content did not scroll. Put the pointer over the content you want to capture, "
                                       "scroll to where the capture should start, and try again."));
}

// A window's part that changed less than this in points is no viewport (a cursor, a clock).
constexpr double minimumScrolledViewport = 100;
// How far from a window's sides, in points, a scroll bar that moves its own way may stand.
constexpr double scrollBarLimit = 32;

// Each step may take its frame again twice: the frame of a view that is still moving, or whose
// elements did not show the movement yet.
constexpr int retryLimit = 2;
// A step whose frame showed nothing new is sent this many times more before the view is asked
// whether it stands at its end.
constexpr int resendLimit = 2;
// The shortest step, in points.
constexpr std::int32_t minimumStep = 40;

CaptureError endNotKnown() {
    return CaptureError::unavailable(L("The content stopped scrolling before Zentrope could tell that it reached its end, "
                                       "so the partial capture was discarded. Keep the pointer over the content and try again."));
}

} // namespace

ScrollingCaptureDriver::Environment ScrollingCaptureDriver::Environment::standard(
    std::function<Result(const Rect&)> captureArea, std::function<bool()> isCapturing, std::function<bool()> isCancelled) {
    Environment environment;
    environment.captureArea = std::move(captureArea);
    environment.isCapturing = std::move(isCapturing);
    environment.isCancelled = isCancelled;
    environment.wait = [isCancelled](std::chrono::milliseconds duration) {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            if (isCancelled()) return false;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10)));
        }
        return !isCancelled();
    };
    environment.uptime = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    environment.onMainThread = [](const std::function<void()>& work) {
        if (!QCoreApplication::instance()) {
            work();
            return true;
        }
        return platform::mainSyncWithin(mainThreadTimeout, work);
    };
    return environment;
}

ScrollingCaptureDriver::ScrollingCaptureDriver(Environment environment, Visibility onScrollInteractionChanged)
    : environment_(std::move(environment)), visibility_(std::move(onScrollInteractionChanged)) {}

std::int32_t ScrollingCaptureDriver::eventStep(double viewportHeight) {
    return std::max(minimumStep, std::int32_t(std::lround(viewportHeight * 0.6)));
}

bool ScrollingCaptureDriver::setScrollInteractionVisible(bool visible) {
    if (!visibility_) {
        hidden_ = !visible;
        return true;
    }
    if (!environment_.onMainThread([this, visible] { visibility_(visible); })) return false;
    hidden_ = !visible;
    return true;
}

ScrollingCaptureDriver::Result ScrollingCaptureDriver::captureSettledArea(const Rect& rect, Cancellation cancellation) {
    Result newest = environment_.captureArea(rect);
    if (!newest) return newest;
    const double start = environment_.uptime();
    const bool cancellable = cancellation == Cancellation::stops;
    while (environment_.uptime() < start + settleLimitSeconds) {
        if (cancellable && environment_.isCancelled()) return cancelled();
        if (!pause(cancellation)) return cancelled();
        Result next = environment_.captureArea(rect);
        if (!next) return next;
        if (!ScrollingCaptureStitcher::framesDiffer(*newest, *next)) return next;
        newest = std::move(next);
    }
    return newest;
}

bool ScrollingCaptureDriver::pause(Cancellation cancellation, std::chrono::milliseconds duration) {
    if (environment_.wait(duration)) return true;
    if (cancellation == Cancellation::stops) return false;
    // A wait cut short by the cancellation still pauses when the view is being put back.
    std::this_thread::sleep_for(duration);
    return true;
}

struct ScrollingCaptureDriver::Run {
    ScrollingCaptureDriver& driver;
    ScrollingCaptureTarget& target;
    Rect frame;
    std::optional<ScrollingCaptureStitcher> stitcher{};
    // The view as it stood when the run began.
    std::optional<ScrollingFrameFingerprint> start{};
    QImage startFrame{};
    // The frame the view showed before the clicks that were last posted.
    std::optional<QImage> beforeClicks{};

    const Environment& environment() const { return driver.environment_; }
    // The caller's windows leave the screen before a step, or the run ends.
    [[nodiscard]] bool hide() { return driver.hidden_ || driver.setScrollInteractionVisible(false); }
    void show() { driver.setScrollInteractionVisible(true); }
    bool wait(std::chrono::milliseconds duration) const { return environment().wait(duration); }
    // A step begins only while the capture is neither cancelled nor finished.
    bool mayGoOn() const { return !environment().isCancelled() && environment().isCapturing(); }
    double captureScale(const QImage& image) const { return image.height() / std::max(1.0, frame.height()); }

    Result body(int maximumHeight) {
        // A window scrolled by the wheel is brought forward by its first step; brought forward
        // later, its first frame would differ from the next in more than the scrolling.
        const bool wheel = target.usesScrollEvents();
        if (wheel) target.comeForward();
        Result first = wheel ? driver.captureSettledArea(frame) : environment().captureArea(frame);
        if (!first) return first;
        if (environment().isCancelled()) return cancelled();
        std::optional<QImage> probed;
        if (target.findsViewportFromFrames) {
            auto found = probeViewport(*first);
            if (!found) return std::unexpected(found.error());
            if (!*found) return std::unexpected(notScrolled());
            probed = std::move(**found);
        }
        start = ScrollingFrameFingerprint::make(*first);
        startFrame = *first;
        auto made = ScrollingCaptureStitcher::make(makeImageRef(std::move(*first)), maximumHeight, target.isWebContent());
        if (!made) return std::unexpected(made.error());
        stitcher.emplace(std::move(*made));
        if (!stitcher->isAtLimit()) {
            const Step scrolled = target.usesScrollEvents() ? eventStrategy(std::move(probed)) : valueStrategy();
            if (!scrolled) return std::unexpected(scrolled.error());
            if (!stitcher->hasScrolled()) return std::unexpected(notScrolled());
        }
        std::optional<QImage> image = stitcher->makeImage();
        if (!image) return std::unexpected(CaptureError::unavailable(L("Zentrope could not compose the scrolling capture.")));
        return std::move(*image);
    }

    // A window found without the accessibility interface shows its viewport only by scrolling:
    // the rows one step changes. Both frames are cut to them, and so is the captured area. The
    // frame after the step, or none when nothing scrolled; the step stays pending.
    std::expected<std::optional<QImage>, CaptureFailure> probeViewport(QImage& first) {
        const std::int32_t step = eventStep(frame.height());
        Result after = scrollAndTake(step, [&] { return driver.captureSettledArea(frame); });
        if (!after) return std::unexpected(after.error());
        const auto before = ScrollingFrameFingerprint::make(first);
        const auto now = ScrollingFrameFingerprint::make(*after);
        auto rows = before && now ? before->changedRows(*now) : std::nullopt;
        const double scale = captureScale(first);
        if (!rows || rows->height() < minimumScrolledViewport * scale) {
            target.discardUnmovedScroll();
            show();
            return std::nullopt;
        }
        // Rows at the edges that look alike in both frames belong to the view when they moved too.
        // A view beside a panel that stayed put (a list beside the details of its selected row)
        // moves in its own columns only, and its movement is measured there.
        const QImage rowsBefore = first.copy(0, rows->top, first.width(), rows->height());
        const QImage rowsAfter = after->copy(0, rows->top, first.width(), rows->height());
        const QRect changed = ScrollingFrameFingerprint::changedColumns(rowsBefore, rowsAfter,
                                                                        int(std::lround(2 * scrollBarLimit * scale)));
        const auto bandBefore = ScrollingFrameFingerprint::make(rowsBefore.copy(changed));
        const auto bandAfter = ScrollingFrameFingerprint::make(rowsAfter.copy(changed));
        // The view is where rows moved with the scroll; rows that changed only once (a title bar or
        // a tab strip repainted as the window came forward) lie outside it.
        const auto moved = bandBefore && bandAfter ? bandBefore->displacement(*bandAfter, std::nullopt) : std::nullopt;
        ScrollingFrameFingerprint::RowSpan columns{0, first.width() - 1};
        if (moved && *moved > 0) {
            const auto view = before->movedRows(*now, *moved);
            if (view && view->height() >= minimumScrolledViewport * scale) rows = view;
            rows = before->movedWith(*now, *rows, *moved);
            // A scroll bar at the side does not move with the content; stitched, its thumb would
            // stand at every seam.
            const auto cut = [&](const QImage& image) { return image.copy(0, rows->top, image.width(), rows->height()); };
            columns = ScrollingFrameFingerprint::columnsMovingWith(cut(first), cut(*after), *moved,
                                                                   int(std::lround(scrollBarLimit * scale)));
        }
        const QRect kept(columns.top, rows->top, columns.height(), rows->height());
        first = first.copy(kept);
        frame = Rect(frame.minX() + columns.top / scale, frame.maxY() - (rows->bottom + 1) / scale, kept.width() / scale,
                     kept.height() / scale);
        const Rect& window = target.quartzFrame;
        target.quartzFrame = Rect(window.minX() + columns.top / scale, window.minY() + rows->top / scale,
                                  kept.width() / scale, kept.height() / scale);
        return after->copy(kept);
    }

    // One step down and the frame after it; the caller's windows stay hidden.
    template <typename Take>
    Result scrollAndTake(std::int32_t step, const Take& take) {
        if (!mayGoOn()) return cancelled();
        if (!hide()) return std::unexpected(mainThreadSilent());
        // A window known by its frames shows when it has taken the step; other line targets are
        // given a fixed pause.
        const bool watchesFrames = target.findsViewportFromFrames;
        if (watchesFrames) {
            Result before = environment().captureArea(frame);
            if (!before) return before;
            beforeClicks = std::move(*before);
        }
        if (auto scrolled = target.scrollDown(step); !scrolled) return std::unexpected(scrolled.error());
        if (watchesFrames) return answeredClicks(Cancellation::stops, answerLimitSeconds);
        if (target.scrollEventUsesLines && !wait(lineEventPause)) return cancelled();
        return take();
    }

    // `scrolled` is the frame of a step already taken.
    Step eventStrategy(std::optional<QImage> scrolled = std::nullopt) {
        const std::int32_t step = eventStep(frame.height());
        const bool lines = target.scrollEventUsesLines;
        // Only elements can show a step before the frames do; without them the frames measure.
        const bool watchesElements = lines && target.scrollEventElement;
        // Line events move at once; pixel scrolling may glide, and so may a view whose way of
        // scrolling is unknown, so their frames wait for stillness.
        const bool settles = !lines || target.findsViewportFromFrames;
        const auto take = [&]() { return settles ? driver.captureSettledArea(frame) : environment().captureArea(frame); };
        // A view that lags behind the wheel may still hold clicks of the last step. Whatever it
        // still owes is taken off the next step, and a step sent again is a third of a step and
        // then a sixth: late clicks and new ones together move the view at most nine tenths of
        // its height, and the frames still overlap.
        std::int32_t nextStep = step;
        for (;;) {
            const std::int32_t asked = nextStep;
            Result captured = scrolled ? Result(std::move(*scrolled)) : scrollAndTake(asked, take);
            nextStep = step;
            scrolled.reset();
            if (!captured) return std::unexpected(captured.error());
            // Frames that show nothing new: taken once more for a view that is late, then the
            // step is sent again, since its clicks may have gone astray (a window that stood
            // there a moment ago, a view busy elsewhere); an unchanged view is no end by itself.
            int unchanged = 0;
            bool lookedAgain = false;
            for (int retries = 0;; ++retries) {
                if (environment().isCancelled()) return cancelled();
                ImageRef image = makeImageRef(std::move(*captured));
                const double scale = captureScale(*image);
                const std::optional<int> observed = target.observedScrollDisplacement(scale);
                const bool retriesLeft = retries < retryLimit;
                if (!(watchesElements && !observed && retriesLeft)) {
                    const std::optional<int> requested = lines ? std::nullopt : target.requestedDisplacement(scale);
                    ScrollingCaptureStitcher beforeStep = *stitcher;
                    const auto appended = stitcher->append(image, observed, requested);
                    if (!appended && !retriesLeft) {
                        target.undoPendingScroll();
                        show();
                        return std::unexpected(appended.error());
                    }
                    if (appended && appended->kind == Kind::contentEnd) {
                        if (++unchanged > 1 + resendLimit) return endOfContent();
                        if (unchanged > 1) {
                            captured = scrollAndTake(std::max(minimumStep, step / (unchanged == 2 ? 3 : 6)), take);
                            if (!captured) return std::unexpected(captured.error());
                            retries = -1; // a step sent again has its own retries
                            continue;
                        }
                    } else if (appended) {
                        // A view that takes a step's clicks one by one may pause between them
                        // long enough to look still: a step much shorter than asked is looked at
                        // once more, and taken from there if the view went on.
                        const bool shortStep = appended->kind == Kind::appended && appended->displacement < asked * scale / 2;
                        if (shortStep && !lookedAgain) {
                            lookedAgain = true;
                            if (!wait(retryPause)) return cancelled();
                            Result later = take();
                            if (!later) return std::unexpected(later.error());
                            if (ScrollingCaptureStitcher::framesDiffer(*image, *later)) {
                                *stitcher = std::move(beforeStep);
                                captured = std::move(later);
                                continue;
                            }
                        }
                        if (shortStep) {
                            const auto owed = asked - std::int32_t(std::lround(appended->displacement / scale));
                            nextStep = std::max(minimumStep, step - owed);
                        }
                        target.confirmScroll(appended->displacement, scale);
                        show();
                        if (appended->kind != Kind::appended) return {};
                        break;
                    }
                }
                if (!wait(retryPause)) return cancelled();
                captured = take();
                if (!captured) return std::unexpected(captured.error());
            }
        }
    }

    // Steps sent again and again changed nothing. That is the content's end only when the view
    // says so: its scroll bar stands at its end, or it still takes the wheel (a click up moves
    // it) and only cannot go further down. Otherwise the rows delivered may be a part only.
    Step endOfContent() {
        target.discardUnmovedScroll();
        std::optional<bool> atEnd = target.reportedEnd();
        if (!atEnd) {
            const auto moves = takesTheWheel();
            if (!moves) return std::unexpected(moves.error());
            atEnd = *moves;
        }
        show();
        if (!*atEnd) return std::unexpected(endNotKnown());
        return {};
    }

    // Whether one click up moves the view; the click is taken back once it did. A busy view may
    // answer late, so the wait is long: only a view that stopped taking the wheel waits it out.
    std::expected<bool, CaptureFailure> takesTheWheel() {
        Result before = environment().captureArea(frame);
        if (!before) return std::unexpected(before.error());
        beforeClicks = *before;
        if (auto nudged = target.nudge(1); !nudged) return std::unexpected(nudged.error());
        Result after = answeredClicks(Cancellation::stops, wheelAnswerLimitSeconds);
        if (!after) return std::unexpected(after.error());
        if (!ScrollingCaptureStitcher::framesDiffer(*before, *after)) return false;
        if (auto back = target.nudge(-1); !back) return std::unexpected(back.error());
        if (Result down = answeredClicks(Cancellation::stops, answerLimitSeconds); !down)
            return std::unexpected(down.error());
        return true;
    }

    // How many pixels the view now stands below where it began (negative: above), none when the
    // frames share nothing, and whether it moved since the clicks before.
    ScrollingCaptureTarget::Measure measureFromStart() {
        if (!start) return {std::nullopt, false};
        // Even once cancelled: the view goes back all the same. A view that glides is measured
        // once it stands still, and only a match row for row counts.
        const std::optional<QImage> previous = beforeClicks;
        const Result now = answeredClicks(Cancellation::ignored, settleLimitSeconds);
        if (!now) return {std::nullopt, false};
        const bool moved = !previous || ScrollingCaptureStitcher::framesDiffer(*previous, *now);
        const auto current = ScrollingFrameFingerprint::make(*now);
        if (!current) return {std::nullopt, moved};
        if (*current == *start) return {0, moved};
        if (const auto below = start->displacement(*current, std::nullopt);
            below && *below > 0 && start->matchesRowForRow(*current, *below))
            return {*below, moved};
        if (const auto above = current->displacement(*start, std::nullopt);
            above && *above > 0 && current->matchesRowForRow(*start, *above))
            return {-*above, moved};
        // Unmoved against the first frame but for a blinking caret: the start.
        if (!ScrollingCaptureStitcher::framesDiffer(*now, startFrame) && start->displacement(*current, std::nullopt) == 0)
            return {0, moved};
        return {std::nullopt, moved};
    }

    // The view once it has answered the clicks just posted and stands still. A busy application
    // takes its events late, and until then still shows the frame from before them, which is
    // as still as a view that has settled; a view the clicks cannot move shows it until the limit.
    Result answeredClicks(Cancellation cancellation, double limitSeconds) {
        if (beforeClicks) {
            const double began = environment().uptime();
            // The looks grow apart the longer the view keeps the clicks waiting.
            std::chrono::milliseconds poll = settlePoll;
            while (environment().uptime() < began + limitSeconds) {
                Result next = environment().captureArea(frame);
                if (!next) return next;
                if (ScrollingCaptureStitcher::framesDiffer(*beforeClicks, *next)) break;
                if (!driver.pause(cancellation, poll)) return cancelled();
                poll = std::min(2 * poll, answerPollLimit);
            }
        }
        Result now = driver.captureSettledArea(frame, cancellation);
        if (now) beforeClicks = *now;
        return now;
    }

    // Wheel events go to whatever window is under the pointer: a window of the caller's shown
    // again a moment ago may not be listed yet where the view's clicks are posted, and would take
    // them. The caller's windows stay hidden while the view goes back.
    void restore() {
        const bool posts = target.usesScrollEvents() && (target.pendingScrollOffset || !target.confirmedScrollOffsets.empty());
        beforeClicks.reset();
        if (posts) {
            (void)hide();
            if (Result now = environment().captureArea(frame)) beforeClicks = std::move(*now);
        }
        target.restore([this] { return measureFromStart(); });
        if (driver.hidden_) show();
    }

    // Where the scroll bar does not move the view on the first step (a toolkit whose scroll bar
    // takes values without scrolling, or one that reads as at its end), wheel events go on.
    Step wheelInstead() {
        if (!target.switchToScrollEvents()) return {};
        return eventStrategy();
    }

    Step valueStrategy() {
        const double maximum = target.maximumValue;
        const double range = maximum - target.minimumValue;
        double step = range / 10;
        for (;;) {
            if (!mayGoOn()) return cancelled();
            const auto before = target.currentValue();
            if (!before) return std::unexpected(before.error());
            if (!(*before < maximum - range / 4096)) return stitcher->hasScrolled() ? Step{} : wheelInstead();
            if (!hide()) return std::unexpected(mainThreadSilent());
            if (auto set = target.setValue(std::min(maximum, *before + step)); !set) return std::unexpected(set.error());
            if (!wait(valuePause)) return cancelled();
            const auto after = target.currentValue();
            if (!after) return std::unexpected(after.error());
            if (!(*after > *before + range / 8192)) {
                // The view did not move: it is at its end.
                show();
                return stitcher->hasScrolled() ? Step{} : wheelInstead();
            }
            const double stepInUse = step;
            bool sawContentEnd = false;
            for (int retries = 0;;) {
                Result captured = environment().captureArea(frame);
                if (!captured) return std::unexpected(captured.error());
                if (environment().isCancelled()) return cancelled();
                const auto appended = stitcher->append(makeImageRef(std::move(*captured)), std::nullopt, std::nullopt);
                if (!appended && retries + 1 <= retryLimit) {
                    ++retries;
                    if (!wait(retryPause)) return cancelled();
                    continue;
                }
                if (!appended) {
                    // Back to where the step began, and on with half the step.
                    if (auto back = target.setValue(*before); !back) return std::unexpected(back.error());
                    if (!wait(valuePause)) return cancelled();
                    const double half = stepInUse / 2;
                    show();
                    if (half < range / 4096) return std::unexpected(appended.error());
                    if (sawContentEnd) return {};
                    step = half;
                    break;
                }
                if (appended->kind == Kind::contentEnd && retries < retryLimit) {
                    ++retries;
                    sawContentEnd = true;
                    if (!wait(retryPause)) return cancelled();
                    continue;
                }
                show();
                if (appended->kind == Kind::contentEnd && !stitcher->hasScrolled()) {
                    // The value moved but the view did not.
                    if (auto back = target.setValue(*before); !back) return std::unexpected(back.error());
                    return wheelInstead();
                }
                if (appended->kind == Kind::contentEnd) {
                    // The frames stopped changing: the end only where the scroll bar says so.
                    const auto now = target.currentValue();
                    if (!now) return std::unexpected(now.error());
                    if (*now < maximum - range / 4096) return std::unexpected(endNotKnown());
                }
                if (appended->kind != Kind::appended) return {};
                break;
            }
        }
    }
};

ScrollingCaptureDriver::Result ScrollingCaptureDriver::captureScrolling(ScrollingCaptureTarget& target, const Rect& frame,
                                                                       int maximumHeight) {
    Run run{*this, target, frame};
    Result result = run.body(maximumHeight);
    run.restore();
    return result;
}

ScrollingCaptureDriver::Result ScrollingCaptureDriver::captureFrontmost(
    const StillImageCapture& capture, const std::vector<platform::ScreenInfo>& screens, int maximumHeight,
    Visibility onScrollInteractionChanged, std::function<bool()> isCapturing, std::function<bool()> isCancelled,
    const std::function<void(double)>& setResultScale) {
    auto target = ScrollingCaptureTarget::frontmost(ScrollingCaptureTarget::Services::current(screens));
    if (!target) return std::unexpected(target.error());
    const Rect frame =
        CaptureGeometry::appKitFrame((*target)->quartzFrame, CaptureGeometry::displayCoordinateGeometries(screens));
    double scale = 0;
    for (const platform::ScreenInfo& screen : screens) {
        if (screen.frame.intersects(frame)) scale = std::max(scale, screen.scale);
    }
    setResultScale(scale > 0 ? scale : 1);
    ScrollingCaptureDriver driver(
        // Each step's wheel events go where none of our windows stands, as the window list tells
        // once the windows a frame's grab took off are listed again.
        Environment::standard(
            [&capture](const Rect& rect) {
                Result frame = capture.captureArea(rect);
                capture.awaitOwnWindows();
                return frame;
            },
            std::move(isCapturing), std::move(isCancelled)),
        std::move(onScrollInteractionChanged));
    return driver.captureScrolling(**target, frame, maximumHeight);
}

} // namespace zentrope

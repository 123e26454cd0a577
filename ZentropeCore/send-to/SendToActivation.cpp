/*
 * Works out whether a target application is in front with a usable window, and waits for that to
 * become true. Timer polls and activation notices both lead to check(), which finishes at the
 * deadline or, once the target is in front, starts one background question through ask(). The
 * answer returns to the main thread, where it either finishes the wait or leaves the next check
 * free to ask again. The shorter wait() supplies the predicates from the shared desktop services.
 */
#include "SendToActivation.h"

#include "Accessibility.h"
#include "Dispatch.h"
#include "Workspace.h"

#include <memory>

namespace zentrope::SendToActivation {

bool isInFront(const Target& target, platform::Workspace& workspace) {
    // A named window decides alone: for {7, 70} the active window is compared with 70 and process
    // 7 is not consulted.
    if (target.window) return workspace.activeWindow() == target.window;
    return workspace.frontmostApplication() == target.process;
}

State windowState(std::int64_t pid, platform::Accessibility& accessibility) {
    if (!accessibility.isTrusted(false)) return State::ready;
    const auto application = accessibility.application(pid);
    // Not on the bus: nothing can say more than the active window already did.
    if (!application) return State::ready;
    return application->focusedWindow() ? State::ready : State::inFrontWithoutWindow;
}

namespace {

// One wait: finishes once, then ignores later notices, polls and answers of the bus.
struct Waiter : std::enable_shared_from_this<Waiter> {
    // Not owned, so the workspace must outlive the wait; the desktop overload ensures this by
    // capturing its shared pointer in inFront.
    platform::Workspace* notices = nullptr;
    std::function<bool()> inFront;
    std::function<State()> windowState;
    std::function<void(bool)> completion;
    Clock clock;
    std::chrono::steady_clock::time_point deadline;
    double interval = 0;
    int observer = 0;
    bool finished = false;
    bool asking = false;

    void finish(bool result) {
        // Set before the completion runs, so a notice or timer arriving during it finds the wait
        // over.
        finished = true;
        notices->unobserveActivation(observer);
        auto done = std::move(completion);
        done(result);
    }
    // In front at or after the deadline is enough: the window's own answer is late or absent.
    bool check() {
        const bool front = inFront();
        if (clock() >= deadline) {
            finish(front);
        } else if (front && !asking) {
            ask();
        }
        return finished;
    }
    void ask() {
        asking = true;
        platform::globalAsync(
            [self = shared_from_this()] {
                const State state = self->windowState();
                platform::mainAsync([self, state] {
                    self->asking = false;
                    if (self->finished) return;
                    // Asked again because the target may have lost the front while the bus was
                    // answering.
                    if (state == State::ready && self->inFront()) self->finish(true);
                });
            },
            platform::QualityOfService::userInitiated);
    }
    void schedule() {
        // The pending timer holds the waiter alive; the chain ends at the first tick that finds it
        // finished.
        platform::mainAfter(interval, [self = shared_from_this()] {
            if (!self->finished && !self->check()) self->schedule();
        });
    }
};

} // namespace

void wait(double timeout, double interval, platform::Workspace& notices, std::function<bool()> inFront,
          std::function<State()> windowState, std::function<void(bool)> completion, Clock clock) {
    auto waiter = std::make_shared<Waiter>();
    waiter->notices = &notices;
    waiter->inFront = std::move(inFront);
    waiter->windowState = std::move(windowState);
    waiter->completion = std::move(completion);
    waiter->clock = std::move(clock);
    waiter->deadline = waiter->clock() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(std::max(0.0, timeout)));
    waiter->interval = interval;
    // Registered before the first check, since that check may finish at once and needs the
    // observer's number to unregister. The weak pointer keeps the workspace from prolonging the
    // waiter's life.
    waiter->observer = notices.observeActivation([weak = std::weak_ptr<Waiter>(waiter)] {
        if (auto self = weak.lock(); self && !self->finished) self->check();
    });
    if (!waiter->check()) waiter->schedule();
}

void wait(const Target& target, std::function<void(bool)> completion) {
    std::shared_ptr<platform::Workspace> workspace = platform::Workspace::shared();
    std::shared_ptr<platform::Accessibility> accessibility = platform::Accessibility::shared();
    wait(defaultTimeout, defaultInterval, *workspace, [workspace, target] { return isInFront(target, *workspace); },
         [accessibility, pid = target.process] { return windowState(pid, *accessibility); }, std::move(completion));
}

} // namespace zentrope::SendToActivation

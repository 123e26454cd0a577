#include "SendToActivation.h"

#include "Accessibility.h"
#include "Dispatch.h"
#include "Workspace.h"

#include <memory>

namespace zentrope::SendToActivation {

State state(std::int64_t pid) { return state(pid, *platform::Workspace::shared(), *platform::Accessibility::shared()); }

State state(std::int64_t pid, platform::Workspace& workspace, platform::Accessibility& accessibility) {
    if (workspace.frontmostApplication() != pid) return State::behind;
    if (!accessibility.isTrusted(false)) return State::ready;
    const auto application = accessibility.application(pid);
    return application && application->focusedWindow() ? State::ready : State::inFrontWithoutWindow;
}

namespace {

// One wait: finishes once, then ignores later notices and polls.
struct Waiter : std::enable_shared_from_this<Waiter> {
    platform::Workspace* notices = nullptr;
    std::function<State()> read;
    std::function<void(bool)> completion;
    Clock clock;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::duration<double> interval{};
    int observer = 0;
    bool finished = false;

    void finish(bool result) {
        finished = true;
        notices->unobserveActivation(observer);
        auto done = std::move(completion);
        done(result);
    }
    // Ready finishes; at or after the deadline the target's being in front decides.
    bool check() {
        const State current = read();
        if (current == State::ready) {
            finish(true);
        } else if (clock() >= deadline) {
            finish(current == State::inFrontWithoutWindow);
        }
        return finished;
    }
    void schedule() {
        platform::mainAfter(interval.count(), [self = shared_from_this()] {
            if (!self->finished && !self->check()) self->schedule();
        });
    }
};

} // namespace

void wait(double timeout, double interval, platform::Workspace& notices, std::function<State()> state,
          std::function<void(bool)> completion, Clock clock) {
    auto waiter = std::make_shared<Waiter>();
    waiter->notices = &notices;
    waiter->read = std::move(state);
    waiter->completion = std::move(completion);
    waiter->clock = std::move(clock);
    waiter->deadline = waiter->clock() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(std::max(0.0, timeout)));
    waiter->interval = std::chrono::duration<double>(interval);
    waiter->observer = notices.observeActivation([weak = std::weak_ptr<Waiter>(waiter)] {
        if (auto self = weak.lock(); self && !self->finished) self->check();
    });
    if (!waiter->check()) waiter->schedule();
}

} // namespace zentrope::SendToActivation

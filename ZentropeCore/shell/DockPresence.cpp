/*
 * Limits how often the taskbar presence really changes. A request that repeats the waiting one is
 * ignored, one that matches the current policy only cancels what waits, and the rest run now or
 * once the interval is over. All of it works on one process-wide state that has no lock and relies
 * on main-thread use.
 */
#include "DockPresence.h"

#include "Dispatch.h"

#include <QtGlobal>

#include <chrono>
#include <limits>
#include <optional>

namespace zentrope::DockPresence {

namespace {

struct State {
    Environment environment;
    std::uint64_t generation = 0;
    // Set while a deferred change waits; clearing it cancels that change.
    std::shared_ptr<bool> pending;
    std::optional<ActivationPolicy> pendingPolicy;
    // Minus infinity makes the computed wait zero, so the first change is not delayed.
    double changedAt = -std::numeric_limits<double>::infinity();
};

State& state() {
    static State instance;
    return instance;
}

platform::Presence& presence() {
    State& current = state();
    return current.environment.presence ? *current.environment.presence : platform::Presence::current();
}

double uptime() {
    State& current = state();
    if (current.environment.uptime) return current.environment.uptime();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void runOnMainAfter(double seconds, std::function<void()> work) {
    State& current = state();
    if (current.environment.mainAfter) {
        current.environment.mainAfter(seconds, std::move(work));
    } else {
        platform::mainAfter(seconds, std::move(work));
    }
}

// Work already handed to the queue is not taken back; it shares this flag and finds it false when
// it runs.
void cancelPending() {
    State& current = state();
    if (current.pending) *current.pending = false;
    current.pending.reset();
    current.pendingPolicy.reset();
}

// A refused change leaves the time as it was, so the next request does not wait on its account.
void apply(ActivationPolicy policy) {
    if (presence().setActivationPolicy(policy)) state().changedAt = uptime();
}

} // namespace

void setActivationPolicy(ActivationPolicy policy) {
    if (!platform::isMainThread()) qFatal("DockPresence::setActivationPolicy must be called on the main thread");
    State& current = state();
    if (current.pending && current.pendingPolicy == policy) return;

    ++current.generation;
    cancelPending();
    if (presence().activationPolicy() == policy) return;

    // With a change at 100 and a call at 100.3, the wait is 100 + 1 - 100.3 = 0.7 seconds.
    const double wait = std::max(0.0, current.changedAt + settlingInterval - uptime());
    if (wait > 0) {
        auto live = std::make_shared<bool>(true);
        current.pending = live;
        current.pendingPolicy = policy;
        runOnMainAfter(wait, [live, generation = current.generation, policy] {
            State& now = state();
            // The generation alone is not enough: reset puts it back to 0, so an old number could
            // match again, while the cleared flag stays false.
            if (!*live || now.generation != generation) return;
            now.pending.reset();
            now.pendingPolicy.reset();
            apply(policy);
        });
        return;
    }
    apply(policy);
}

void reset(Environment environment) {
    cancelPending();
    State& current = state();
    current.environment = std::move(environment);
    current.generation = 0;
    current.changedAt = -std::numeric_limits<double>::infinity();
}

} // namespace zentrope::DockPresence

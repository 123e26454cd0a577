/*
 * Scopes enter their cancellation flags in one process-wide list; endReading cancels those listed
 * and waits until the list is empty. One mutex guards the list and the end mark, so a read is
 * either listed in time to be cancelled or refused.
 */
#include "ReadingScope.h"

#include <condition_variable>
#include <mutex>

namespace zentrope {

namespace {

struct InFlight {
    std::mutex mutex;
    std::condition_variable left;
    std::list<platform::CancellationFlag> reads;
    bool ended = false;
};

InFlight& inFlight() {
    // Never destroyed: a read that outlived the wait at quit still leaves its scope during
    // static destruction.
    static auto* state = new InFlight;
    return *state;
}

} // namespace

ReadingScope::ReadingScope(const platform::CancellationFlag& cancellation) {
    InFlight& state = inFlight();
    std::lock_guard lock(state.mutex);
    if (state.ended) return;
    admitted_ = true;
    entry_ = state.reads.insert(state.reads.end(), cancellation);
}

ReadingScope::~ReadingScope() {
    if (!admitted_) return;
    InFlight& state = inFlight();
    std::lock_guard lock(state.mutex);
    // List iterators stay valid while other scopes come and go, so a scope can remove its own
    // entry.
    state.reads.erase(entry_);
    if (state.reads.empty()) state.left.notify_all();
}

bool ReadingScope::endReading(std::chrono::milliseconds timeout) {
    InFlight& state = inFlight();
    std::unique_lock lock(state.mutex);
    state.ended = true;
    for (const platform::CancellationFlag& cancellation : state.reads) cancellation.cancel();
    // Waiting releases the mutex; otherwise no scope could leave.
    return state.left.wait_for(lock, timeout, [&] { return state.reads.empty(); });
}

} // namespace zentrope

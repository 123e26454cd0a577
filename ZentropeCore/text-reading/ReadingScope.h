#pragma once

#include "CancellationFlag.h"

#include <chrono>
#include <list>

namespace zentrope {

// A read of text or codes in flight, from the start of its work to its end. Reads run on queues
// that nothing waits for at quit (the editor's links and text index at background weight); one
// still inside the engine while the process tears down its statics (the plug-in table, the
// engine's caches) crashes. So the application ends reading before that: every read in flight
// is cancelled and waited for, and no read starts afterwards. Scopes nest: a read inside a job
// that holds one counts once more.
class ReadingScope {
public:
    // Enters a read that stops when `cancellation` is set; ending reading sets it.
    explicit ReadingScope(const platform::CancellationFlag& cancellation);
    ~ReadingScope();
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

    // False once reading has ended for the process: the read must not start.
    bool isAdmitted() const { return admitted_; }

    // Cancels every read in flight, refuses every read asked for later, and waits at most
    // `timeout` for those in flight to leave their scopes. False when one was still in flight
    // then. Main thread, at quit, before the recognisers go.
    static bool endReading(std::chrono::milliseconds timeout);

private:
    bool admitted_ = false;
    std::list<platform::CancellationFlag>::iterator entry_;
};

} // namespace zentrope

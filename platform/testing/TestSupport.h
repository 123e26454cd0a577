#pragma once

#include <QString>

class QProcess;

#include <chrono>
#include <functional>

namespace zentrope::testing {

// Runs the Qt event loop until the predicate holds or the timeout passes; returns the
// predicate's last value. Used to wait for work that completes on the main queue.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for a while so that queued main-queue work gets its turn.
void spinEventLoop(std::chrono::milliseconds duration = std::chrono::milliseconds(0));

// Members of the process group that are alive (killed ones not yet reaped do not count), read
// from /proc: a killed pipeline has left nothing running once this is 0.
int livingProcessesInGroup(long group);

// Sends the signal to the process while it runs; does nothing once it has ended. QProcess gives
// 0 as the id of a program that is not running, and kill(0, …) would signal the whole process
// group: the test runner and every program started beside it.
void signalProcess(const QProcess& process, int signal);
// The same for a process known by its id (one a program under test started, read from a file):
// an id of 0 or below, as a failed read gives, signals nothing.
void signalProcess(qint64 processID, int signal);

// While it lives, this process can write no byte more to any file (the file size limit is 0
// and its signal ignored): writes fail as on a full disk, on every thread. Given a size, files
// may grow up to that many bytes, as on a disk with a little room left.
class FullDisk {
public:
    explicit FullDisk(unsigned long long room = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    unsigned long long savedLimit_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

} // namespace zentrope::testing

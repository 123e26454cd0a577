#pragma once

// The work queues of the application. The main queue is the Qt main thread; serial queues
// are one named worker thread each ("com.zentrope.capture-output", …); global queues are the
// shared thread pool. Nothing else in the system creates threads.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QThread;
class QObject;
class QTimer;

namespace zentrope::platform {

using Work = std::function<void()>;

// Runs the work on the main thread at its next turn (never inline, even from the main thread).
void mainAsync(Work work);
// Runs the work on the main thread after the delay.
void mainAfter(std::chrono::milliseconds delay, Work work);
void mainAfter(double seconds, Work work);
// True on the Qt main thread.
bool isMainThread();

// What becomes of work for the main thread that had not started when its caller stopped waiting.
enum class LateWork { dropped, runs };
// Runs the work on the main thread (inline when called there) and waits for it at most
// `timeout`; false when it had not finished by then. Dropped late work never runs.
bool mainSyncWithin(std::chrono::milliseconds timeout, Work work, LateWork late = LateWork::dropped);

enum class QualityOfService { background, utility, normal, userInitiated };

// Runs the work on the shared thread pool.
void globalAsync(Work work, QualityOfService qos = QualityOfService::normal);

// Where concurrentPerform's helpers run: the shared pool, or workers of their own for encoding
// images, which a person waits for (a capture on its way to the clipboard) and which must not
// queue behind long reads that hold every thread of the shared pool (the text of the capture
// shown before, read in tiles).
enum class Workers { shared, imageEncoding };

// Runs work(0) … work(iterations - 1) on the pool and on the calling thread at once, and
// returns when all have run. The caller takes items itself, so work that is waited for never
// waits for a pool thread: called on a pool thread whose siblings all wait the same way (eight
// imports each encoding its PNG in strips), it still finishes, on the caller alone if need be.
void concurrentPerform(int iterations, const std::function<void(int)>& work,
                       QualityOfService qos = QualityOfService::userInitiated, Workers workers = Workers::shared);

// Runs work that blocks on something outside this process (another program's database or
// files, a child process, the X server's setup) on a pool of its own, so that it neither takes
// the shared pool's threads from image work nor waits behind that work.
void blockingAsync(Work work);

// One worker thread that runs its work items in order. The label names the thread.
// Destroying the queue lets queued work finish, then stops the thread. A queue for background
// or utility work runs at a lower scheduling weight than the rest of the process for its whole
// life, so that what a person waits for (a capture's encoding) takes the cores first.
class SerialQueue {
public:
    explicit SerialQueue(QString label, QualityOfService qos = QualityOfService::normal);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }
    void async(Work work);
    // Runs the work on the queue and waits for it. Must not be called from the queue itself.
    void sync(const Work& work);
    bool isCurrent() const;

private:
    QString label_;
    QThread* thread_;
    QObject* context_;
};

// A repeating main-thread timer; stops when destroyed.
class RepeatingTimer {
public:
    RepeatingTimer(std::chrono::milliseconds interval, Work onFire);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    void stop();
    bool isActive() const;

private:
    std::unique_ptr<QTimer> timer_;
};

} // namespace zentrope::platform

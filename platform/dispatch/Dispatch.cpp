#include "Dispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zentrope::platform {

namespace {

QThread::Priority threadPriority(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::background: return QThread::LowestPriority;
    case QualityOfService::utility: return QThread::LowPriority;
    case QualityOfService::normal: return QThread::NormalPriority;
    case QualityOfService::userInitiated: return QThread::HighPriority;
    }
    return QThread::NormalPriority;
}

// Linux ignores a thread's priority under its normal scheduling policy: what weighs threads
// against each other is their nice value. A thread without privileges cannot take a nice value
// back once it gave it up, so only threads that do nothing else lower theirs, and a pool thread
// never does.
int niceValue(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::background: return 19;
    case QualityOfService::utility: return 10;
    case QualityOfService::normal:
    case QualityOfService::userInitiated: return 0;
    }
    return 0;
}

} // namespace

void mainAsync(Work work) {
    // Background work can finish while the application quits: the application object is gone
    // before Qt waits for its thread pool, and no main loop is left to run the work.
    QObject* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void mainAfter(std::chrono::milliseconds delay, Work work) {
    if (isMainThread()) {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
        return;
    }
    // A timer must be started on the thread that owns its context.
    mainAsync([delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
    });
}

void mainAfter(double seconds, Work work) {
    const auto ms = std::chrono::milliseconds(seconds <= 0 ? 0 : static_cast<long long>(seconds * 1000.0 + 0.5));
    mainAfter(ms, std::move(work));
}

bool isMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool mainSyncWithin(std::chrono::milliseconds timeout, Work work, LateWork late) {
    if (isMainThread()) {
        work();
        return true;
    }
    if (!QCoreApplication::instance()) return false;
    struct Job {
        std::mutex mutex;
        std::condition_variable done;
        enum class State { pending, finished, abandoned } state = State::pending;
    };
    auto job = std::make_shared<Job>();
    mainAsync([job, work = std::move(work), late] {
        // Locked while it runs: work that has begun is waited for to its end, so the caller
        // never gives up on work that then happens after all.
        std::lock_guard lock(job->mutex);
        if (job->state == Job::State::abandoned && late == LateWork::dropped) return;
        work();
        job->state = Job::State::finished;
        job->done.notify_all();
    });
    std::unique_lock lock(job->mutex);
    if (job->done.wait_for(lock, timeout, [&] { return job->state == Job::State::finished; })) return true;
    job->state = Job::State::abandoned;
    return false;
}

void globalAsync(Work work, QualityOfService qos) {
    QThreadPool::globalInstance()->start(std::move(work), static_cast<int>(threadPriority(qos)));
}

namespace {

// Never destroyed, like the blocking pool; its threads end after Qt's idle expiry.
QThreadPool& imageEncodingPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("com.zentrope.image-encoding"));
        if (const QThreadPool* shared = QThreadPool::globalInstance()) created->setMaxThreadCount(shared->maxThreadCount());
        return created;
    }();
    return *pool;
}

} // namespace

void concurrentPerform(int iterations, const std::function<void(int)>& work, QualityOfService qos, Workers workers) {
    if (iterations <= 0) return;
    struct State {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        int done = 0;
    };
    auto state = std::make_shared<State>();
    const auto runItems = [state, iterations, &work] {
        for (int i = state->next++; i < iterations; i = state->next++) {
            work(i);
            std::lock_guard lock(state->mutex);
            if (++state->done == iterations) state->finished.notify_all();
        }
    };
    // Work of a queue that outlives the application (a capture still encoding while the process
    // ends) finds the shared pool gone: the caller then takes every item itself.
    QThreadPool* pool = workers == Workers::imageEncoding ? &imageEncodingPool() : QThreadPool::globalInstance();
    const int helpers = pool ? std::min(iterations, std::max(pool->maxThreadCount(), 1)) - 1 : 0;
    // A helper that starts after every item was taken returns at once without touching `work`,
    // which may be gone by then. Items a helper did take are running, so waiting for them ends.
    for (int h = 0; h < helpers; ++h) pool->start(runItems, static_cast<int>(threadPriority(qos)));
    runItems();
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done == iterations; });
}

namespace {

// Threads of the blocking pool mostly sleep in a system call; a generous bound still keeps a
// flood of requests (eight Send to runs against a hung database) from making a thread each.
constexpr int blockingThreads = 16;

// Never destroyed: quitting must not wait for a call that may never return.
QThreadPool& blockingPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("com.zentrope.blocking"));
        created->setMaxThreadCount(blockingThreads);
        return created;
    }();
    return *pool;
}

} // namespace

void blockingAsync(Work work) { blockingPool().start(std::move(work)); }

SerialQueue::SerialQueue(QString label, QualityOfService qos)
    : label_(std::move(label)), thread_(new QThread), context_(new QObject) {
    thread_->setObjectName(label_);
    context_->moveToThread(thread_);
    thread_->start();
    // The first item: queued before any other, so no work of the queue runs at the full weight.
    if (const int nice = niceValue(qos); nice > 0) async([nice] { setpriority(PRIO_PROCESS, gettid(), nice); });
    // Even at the lowest weight a running thread keeps the processor for the rest of its slice
    // when another wakes, and a capture wakes many times, waiting on the X server and the window
    // manager at each step. Under the idle policy background work gives way at once.
    if (qos == QualityOfService::background) async([] {
        const sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    });
}

SerialQueue::~SerialQueue() {
    if (QCoreApplication::instance()) {
        // Queued work runs before the quit request that follows it.
        QMetaObject::invokeMethod(context_, [ctx = context_] { ctx->thread()->quit(); }, Qt::QueuedConnection);
    } else {
        // Once the application object is gone Qt delivers no posted event, so neither queued
        // work nor a queued quit would ever run: a queue released then (by the last holder of a
        // service, on a pool thread the application's end waits for) would wait forever.
        thread_->quit();
    }
    thread_->wait();
    delete context_;
    delete thread_;
}

void SerialQueue::async(Work work) {
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void SerialQueue::sync(const Work& work) {
    Q_ASSERT(!isCurrent());
    QSemaphore done;
    async([&] {
        work();
        done.release();
    });
    done.acquire();
}

bool SerialQueue::isCurrent() const { return QThread::currentThread() == thread_; }

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds interval, Work onFire) : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(interval);
    timer_->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(onFire));
    timer_->start();
}

RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::stop() { timer_->stop(); }

bool RepeatingTimer::isActive() const { return timer_->isActive(); }

} // namespace zentrope::platform

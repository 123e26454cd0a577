#include "Dispatch.h"

#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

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

SerialQueue::SerialQueue(QString label) : label_(std::move(label)), thread_(new QThread), context_(new QObject) {
    thread_->setObjectName(label_);
    context_->moveToThread(thread_);
    thread_->start();
}

SerialQueue::~SerialQueue() {
    // Queued work runs before the quit request that follows it.
    QMetaObject::invokeMethod(context_, [ctx = context_] { ctx->thread()->quit(); }, Qt::QueuedConnection);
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

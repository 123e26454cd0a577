/*
 * Changes process-wide limits, signals processes, reads /proc and pumps Qt events for tests. The
 * FullDisk constructor and destructor form a pair: the second puts back what the first saved in
 * the object, so overlapping objects must end in the reverse order of their creation. The two
 * waits process events on the calling thread, so handlers can run inside them.
 */
#include "TestSupport.h"

#include <signal.h>
#include <sys/resource.h>

#include <csignal>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace zentrope::testing {

FullDisk::FullDisk(unsigned long long room) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    savedLimit_ = limit.rlim_cur;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves; the hard one stays, so the destructor can raise it again without
    // privilege.
    limit.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedLimit_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

void signalProcess(const QProcess& process, int signal) { signalProcess(process.processId(), signal); }

void signalProcess(qint64 processID, int signal) {
    if (processID > 0) ::kill(pid_t(processID), signal);
}

int livingProcessesInGroup(long group) {
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!entry.toInt() || !stat.open(QIODevice::ReadOnly)) continue;
        // pid (command) state ppid pgrp …; the command may hold spaces, so read after its ")".
        const QByteArray line = stat.readAll();
        // For "7 (a b) S 1 42" this leaves "S", "1", "42", so the group is field 2.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLong() == group && fields[0] != "Z") ++count;
    }
    return count;
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        if (deadline.hasExpired()) return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration) {
    QDeadlineTimer deadline(duration);
    // The body comes first, so a duration of 0 still makes one pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (!deadline.hasExpired());
}

} // namespace zentrope::testing

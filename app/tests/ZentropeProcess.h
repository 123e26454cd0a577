#pragma once

#include "TestSupport.h"

#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <memory>

namespace zentrope::testing {

// The environment of a desktop session whose home, settings, caches and data are the folder's.
inline QProcessEnvironment freshSession(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    // Where the leak checker runs (a test program started by hand), it knows of the leaks of
    // libraries that are not ours.
    env.insert("LSAN_OPTIONS", "suppressions=" ZENTROPE_LSAN_SUPPRESSIONS);
    return env;
}

// Writes the settings file of that session before the program starts; false if it could not.
inline bool writeSettings(const QTemporaryDir& home, const QByteArray& json) {
    const QString config = home.filePath("config/" ZENTROPE_BUNDLE_ID);
    if (!QDir().mkpath(config)) return false;
    QFile defaults(config + "/defaults.json");
    return defaults.open(QIODevice::WriteOnly) && defaults.write(json) == json.size();
}

// Starts the zentrope program in that session, its error output passed on unless the caller
// reads it (QProcess::ForwardedOutputChannel); null when it could not be started.
inline std::unique_ptr<QProcess> startZentrope(const QTemporaryDir& home, const QProcessEnvironment& environment = {},
                                               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment.isEmpty() ? freshSession(home) : environment);
    process->setProcessChannelMode(channels);
    process->start(QStringLiteral(ZENTROPE_PROGRAM), {});
    if (!process->waitForStarted(10000)) return nullptr;
    return process;
}

// Whether the program answered on the bus within 30 s: any answer, even an error, means start-up
// has finished and the hot keys are in place.
inline bool waitUntilAnswering() {
    return waitUntil(
        [] {
            QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
            if (!automation.isValid()) return false;
            return automation.call("OpenInEditor", QByteArray("not an image")).type() == QDBusMessage::ErrorMessage;
        },
        std::chrono::seconds(30));
}

// The error output of a program started with QProcess::ForwardedOutputChannel, read as it comes
// and passed on.
class ProgramLog {
public:
    explicit ProgramLog(QProcess& process) : process_(process) {}

    // Waits up to 20 s until the program has handed over that many captures since it started:
    // it logs each hand-off once the capture is on the board or in its preview.
    bool awaitDelivery(int count) {
        return waitUntil([&] {
            const QByteArray more = process_.readAllStandardError();
            std::cerr << more.constData();
            text_ += more;
            return text_.count("Capture handoff latency") >= count;
        }, std::chrono::seconds(20));
    }

private:
    QProcess& process_;
    QByteArray text_;
};

// The files a running process has mapped (its /proc/<pid>/maps), one line each.
inline QString mappedFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(maps.readAll());
}

} // namespace zentrope::testing

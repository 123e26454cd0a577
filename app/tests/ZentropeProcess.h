#pragma once

#include <QDBusInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace zentrope::testing {

// The environment of a desktop session whose home, settings, caches and data are the folder's.
inline QProcessEnvironment freshSession(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    return env;
}

// Starts the zentrope program in that session, its error output passed on; null when it could
// not be started.
inline std::unique_ptr<QProcess> startZentrope(const QTemporaryDir& home) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(freshSession(home));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(ZENTROPE_PROGRAM), {});
    if (!process->waitForStarted(10000)) return nullptr;
    return process;
}

// Whether the program answers on the session bus: any answer, even an error, means start-up has
// finished and the hot keys are in place.
inline bool answersOnTheBus() {
    QDBusInterface automation(QStringLiteral(ZENTROPE_BUNDLE_ID), QStringLiteral("/com/zentrope/app"),
                              QStringLiteral("com.zentrope.app.Automation"));
    return automation.isValid() &&
           automation.call(QStringLiteral("OpenInEditor"), QByteArray("not an image")).type() == QDBusMessage::ErrorMessage;
}

} // namespace zentrope::testing

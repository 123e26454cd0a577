/*
 * Test fixture that runs the real program as a child process in a temporary home and ends it after
 * the test. A test calls `start` itself, since the settings have to be on disk before the launch.
 */
#pragma once

#include "AtspiAccessibility.h"
#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope::testing {

// The program in a fresh session, its interface read and pressed the way assistive
// technologies do; `defaults` is written as its settings file first when not empty.
class AccessibleZentrope : public ::testing::Test {
protected:
    void start(const QByteArray& defaults = {}) {
        using namespace std::chrono_literals;
        // A skip or a failed assertion leaves only `start`, not the test that called it, so the
        // caller has to check for both before going on.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        if (!defaults.isEmpty()) {
            const QString settings = home.filePath(QStringLiteral("config/" ZENTROPE_BUNDLE_ID));
            ASSERT_TRUE(QDir().mkpath(settings));
            QFile file(settings + QStringLiteral("/defaults.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file is closed, and so flushed, at the end of this block, before the program
            // starts.
            file.write(defaults);
        }
        QProcessEnvironment environment = freshSession(home);
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("QT_ACCESSIBILITY", "1");
        // Fixes the interface language, so that elements can be found by their English titles.
        environment.insert("LANGUAGE", "en");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ZENTROPE_PROGRAM), {});
        ASSERT_TRUE(process.waitForStarted(10000));
        // A started process is not yet a ready one: this waits until its automation object can be
        // reached on the bus.
        ASSERT_TRUE(waitUntil([] { return automation().isValid(); }, 30s));
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // Made anew on each call, so that every poll in `start` looks the service up again.
    static QDBusInterface automation() {
        return QDBusInterface(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    }

    // Declared before `process` and so destroyed after it: the folder outlasts the program using
    // it.
    QTemporaryDir home;
    QProcess process;
};

} // namespace zentrope::testing

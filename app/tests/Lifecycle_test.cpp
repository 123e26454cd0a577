#include "ZentropeProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Flush first: a write at close would stamp the file with the current time again.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(home.isValid());
        captures = home.filePath("cache/" ZENTROPE_BUNDLE_ID "/captures");
        ASSERT_TRUE(QDir().mkpath(captures));
    }

    std::unique_ptr<QProcess> start() {
        std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
        EXPECT_TRUE(process);
        return process;
    }

    QTemporaryDir home;
    QString captures;
};

} // namespace

TEST_F(Lifecycle, PurgesAtStartAndCleansUpOnTermination) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString oldExport = captures + "/Zentrope-20200101-000000-abcd.pdf";
    const QString freshDrag = captures + "/drag-fresh.png";
    const QString unrelated = captures + "/notes.txt";
    writeFile(oldExport, "old", now.addDays(-2));
    writeFile(freshDrag, "fresh", now);
    writeFile(unrelated, "keep", now.addDays(-30));

    std::unique_ptr<QProcess> process = start();
    ASSERT_TRUE(process);
    // Start-up purges expired files of the store's kinds only.
    for (int i = 0; i < 200 && QFile::exists(oldExport); ++i) QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(oldExport));
    EXPECT_TRUE(QFile::exists(freshDrag));
    EXPECT_EQ(process->state(), QProcess::Running);

    // A staged capture written while it runs is removed by an orderly quit.
    writeFile(captures + "/active.png", "png", now);
    writeFile(captures + "/active-scale", "2.0", now);
    zentrope::testing::signalProcess(*process, SIGTERM);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(captures + "/active.png"));
    EXPECT_FALSE(QFile::exists(captures + "/active-scale"));
    EXPECT_TRUE(QFile::exists(unrelated));
}

// It once started the whole application, tray and all, instead of answering.
TEST(LifecycleVersion, VersionIsPrintedWithoutStartingTheApplication) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZENTROPE_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().trimmed().startsWith("Zentrope "));
}

#include "TextImage.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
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

// The editor reads the links and the text of every image it shows in the background, on
// threads nothing else waits for. A quit in the middle of those reads, or while one waits in its
// queue, once ended in a use of the engine or its plug-in table after they were gone, reported
// by the sanitizer even when the exit status was 0. Quit is asked for at points spread over the
// reads of a page of addresses and file names, twenty times.
TEST_F(Lifecycle, AQuitDuringTheEditorsReadsEndsWell) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
    QList<zentrope::testing::TextLine> lines;
    for (int row = 0; row < 6; ++row)
        lines.append({QPointF(20, 26 * (row + 1)),
                      QStringLiteral("report-%1.pdf  https://docs.example.org/guide/%1  team%1@example.com  notes.txt")
                          .arg(row)});
    const QByteArray page = zentrope::testing::pngBytes(zentrope::testing::textImage({1280, 720}, 14, lines));
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        std::unique_ptr<QProcess> process =
            zentrope::testing::startZentrope(home, {}, QProcess::ForwardedOutputChannel);
        ASSERT_TRUE(process);
        ASSERT_TRUE(zentrope::testing::waitUntilAnswering());
        QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
        automation.setTimeout(30000);
        ASSERT_EQ(automation.call("OpenInEditor", page).type(), QDBusMessage::ReplyMessage);
        QThread::msleep(75 * attempt);
        zentrope::testing::signalProcess(*process, SIGTERM);
        ASSERT_TRUE(process->waitForFinished(20000));
        const QByteArray errors = process->readAllStandardError();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error")) << errors.toStdString();
    }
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

/*
 * Runs the service against a real session bus, with a second connection in the same process
 * playing the caller. Calls are asynchronous and the tests wait by polling while events run, since
 * the service answers from that same event loop. Most tests set the owner's callbacks, send a call
 * and compare the reply's type, signature and content. The last test starts a bus daemon of its
 * own, because it has to stop and restart the bus under a registered service.
 */
#include "DBusAutomationService.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace zentrope::platform {
namespace {

using Image = AutomationImage;

// The process id keeps test runs that share one session bus from claiming each other's name. It
// follows letters because no part of a bus name may begin with a digit.
QString testServiceName() {
    return QStringLiteral("com.zentrope.test.automation%1").arg(QCoreApplication::applicationPid());
}

// A caller on a connection of its own, as another program would be.
struct DBusAutomationServiceTest : ::testing::Test {
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("automation-test-client"));
    // Made without a connector, so the service in these tests uses the shared session connection
    // and never starts a bus check.
    std::unique_ptr<DBusAutomationService> service = std::make_unique<DBusAutomationService>(testServiceName());

    void SetUp() override {
        ASSERT_TRUE(client.isConnected()) << "needs a session bus";
        ASSERT_EQ(service->registerService(), AutomationService::Registration::registered);
    }
    // QtDBus keeps a named connection until it is told to let go, and the next test would
    // otherwise be given this one again.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("automation-test-client")); }

    // Must not block: the service is called on the thread that is waiting. The call's own limit of
    // 120 seconds is longer than the 90 seconds `finished` waits, so a missing answer shows up as
    // a failed wait.
    QDBusPendingCall call(const QString& method, const QList<QVariant>& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(testServiceName(), DBusAutomationService::objectPath,
                                                              DBusAutomationService::interfaceName, method);
        message.setArguments(arguments);
        return client.asyncCall(message, 120'000);
    }
    // Calls of tens of MiB take seconds under the sanitizers on a loaded machine.
    static QDBusMessage finished(QDBusPendingCall& pending) {
        EXPECT_TRUE(testing::waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(90)));
        return pending.reply();
    }
};

TEST_F(DBusAutomationServiceTest, aScreenshotCallerWaitsForTheAnswerAndReceivesThePngAndName) {
    // Moving the answer in here keeps the call open after the callback has returned, as a capture
    // in progress would.
    std::optional<AutomationService::Answer<Image>> pending;
    QString askedType;
    service->onTakeScreenshot = [&](const QString& type, AutomationService::Answer<Image> answer) {
        askedType = type;
        pending = std::move(answer);
    };
    QDBusPendingCall reply = call(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullDisplay")});
    ASSERT_TRUE(testing::waitUntil([&] { return pending.has_value(); }));
    // Gives a premature reply time to arrive. The call must still be open, since the answer
    // function has not been called.
    testing::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_FALSE(reply.isFinished());

    (*pending)(Image{QByteArray("\x89PNG\r\n", 6), QStringLiteral("Zentrope 2025-01-31 at 14.05.09.png")});
    (*pending)(std::unexpected(QStringLiteral("a second answer is ignored")));
    // The first answer set the flag, so the error after it was not sent and the caller sees a
    // normal reply.
    const QDBusMessage answer = finished(reply);
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    EXPECT_EQ(askedType, "fullDisplay");
    EXPECT_EQ(answer.signature(), "ays");
    EXPECT_EQ(answer.arguments().at(0).toByteArray(), QByteArray("\x89PNG\r\n", 6));
    EXPECT_EQ(answer.arguments().at(1).toString(), "Zentrope 2025-01-31 at 14.05.09.png");
}

// A caller that gives up waiting leaves the bus; an overlay open for it must not stay up.
TEST_F(DBusAutomationServiceTest, aScreenshotCallerThatLeavesUnansweredIsReportedGone) {
    // Holds the answer on purpose: were it dropped, the caller would be answered with the fallback
    // and would no longer count as leaving unanswered.
    std::optional<AutomationService::Answer<Image>> pending;
    int gone = 0;
    service->onScreenshotCallerGone = [&] { ++gone; };
    service->onTakeScreenshot = [&](const QString&, AutomationService::Answer<Image> answer) { pending = std::move(answer); };
    // Each caller on a connection of its own, which it closes after `whileThere`.
    const auto callAndLeave = [&](const QString& name, const std::function<void()>& whileThere) {
        {
            // The inner block ends the life of this object and of the pending call before the
            // disconnect below. A connection closes only once the last object that refers to it is
            // gone.
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            QDBusMessage message = QDBusMessage::createMethodCall(testServiceName(), DBusAutomationService::objectPath,
                                                                  DBusAutomationService::interfaceName,
                                                                  QStringLiteral("TakeScreenshot"));
            message.setArguments({QStringLiteral("area")});
            QDBusPendingCall reply = caller.asyncCall(message, 120'000);
            ASSERT_TRUE(testing::waitUntil([&] { return pending.has_value(); }));
            whileThere();
        }
        // Closing the connection takes the caller's unique name off the bus, which is what the
        // service watches for.
        QDBusConnection::disconnectFromBus(name);
    };
    // This caller is answered before it leaves, so its departure must not be counted.
    callAndLeave(QStringLiteral("automation-test-answered"), [&] { (*pending)(Image{QByteArray("png"), QStringLiteral("a.png")}); });
    // Emptied because callAndLeave waits for a value here. A leftover answer from the first caller
    // would end that wait before the second call arrived.
    pending.reset();
    callAndLeave(QStringLiteral("automation-test-leaving"), [] {});
    ASSERT_TRUE(testing::waitUntil([&] { return gone == 1; }));
    // The answer that comes later goes to nobody, and changes nothing.
    (*pending)(Image{QByteArray("png"), QStringLiteral("b.png")});
    pending.reset();
    // Leaves time for a wrong second report, from the answered caller or from the late answer,
    // before the count is checked.
    testing::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(gone, 1) << "only the caller that left unanswered is reported";
}

TEST_F(DBusAutomationServiceTest, eachMethodPassesItsArgumentsAndAnswersInItsOwnShape) {
    // Arbitrary bytes will do: the service passes the data on without looking inside it.
    const QByteArray image("image bytes");
    QString redactName;
    QByteArray received;
    service->onExtractText = [&](const QByteArray& data, AutomationService::Answer<QString> answer) {
        received = data;
        answer(QStringLiteral("line one\nline two"));
    };
    service->onRedactImage = [&](const QByteArray&, const QString& fileName, AutomationService::Answer<Image> answer) {
        redactName = fileName;
        answer(Image{QByteArray("png"), QStringLiteral("Receipt.png")});
    };
    // An answer with no value still has to be sent. The caller gets a reply without arguments,
    // which tells it that the image was accepted.
    service->onOpenInEditor = [&](const QByteArray&, AutomationService::Answer<AutomationService::Nothing> answer) {
        answer(AutomationService::Nothing{});
    };

    QDBusPendingCall text = call(QStringLiteral("ExtractText"), {image});
    QDBusMessage textAnswer = finished(text);
    EXPECT_EQ(received, image);
    EXPECT_EQ(textAnswer.signature(), "s");
    // value(0) gives an empty variant when the argument is missing, so a wrong reply fails the
    // comparison instead of stopping the test program.
    EXPECT_EQ(textAnswer.arguments().value(0).toString(), "line one\nline two");

    QDBusPendingCall redact = call(QStringLiteral("RedactImage"), {image, QStringLiteral("Receipt.jpeg")});
    QDBusMessage redactAnswer = finished(redact);
    EXPECT_EQ(redactName, "Receipt.jpeg");
    // The reply carries the bytes first and the name second, the same order as for a screenshot.
    EXPECT_EQ(redactAnswer.signature(), "ays");
    EXPECT_EQ(redactAnswer.arguments().value(1).toString(), "Receipt.png");

    QDBusPendingCall open = call(QStringLiteral("OpenInEditor"), {image});
    QDBusMessage openAnswer = finished(open);
    EXPECT_EQ(openAnswer.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(openAnswer.arguments().isEmpty());
}

TEST_F(DBusAutomationServiceTest, failuresAreTheApplicationErrorWithTheTextAndADroppedAnswerStillAnswers) {
    // Set before the calls, because the text is copied into the pending reply when a call arrives.
    service->unansweredMessage = QStringLiteral("The capture was cancelled.");
    std::optional<AutomationService::Answer<Image>> kept;
    // One callback serves both cases: "area" is refused at once, while another type has its answer
    // kept so that the test can drop it.
    service->onTakeScreenshot = [&](const QString& type, AutomationService::Answer<Image> answer) {
        if (type == QLatin1String("area")) {
            answer(std::unexpected(QStringLiteral("Zentrope is already taking a capture. Try again when it finishes.")));
        } else {
            kept = std::move(answer);
        }
    };

    QDBusPendingCall refused = call(QStringLiteral("TakeScreenshot"), {QStringLiteral("area")});
    QDBusMessage refusal = finished(refused);
    EXPECT_EQ(refusal.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refusal.errorName(), "com.zentrope.app.Error");
    EXPECT_EQ(refusal.errorMessage(), "Zentrope is already taking a capture. Try again when it finishes.");

    QDBusPendingCall dropped = call(QStringLiteral("TakeScreenshot"), {QStringLiteral("window")});
    ASSERT_TRUE(testing::waitUntil([&] { return kept.has_value(); }));
    // Destroys the last copy of the answer function, and with it the pending reply, whose
    // destructor sends the fallback text.
    kept.reset();
    QDBusMessage drop = finished(dropped);
    EXPECT_EQ(drop.errorName(), "com.zentrope.app.Error");
    EXPECT_EQ(drop.errorMessage(), "The capture was cancelled.");

    // A method the owner has not taken up answers too.
    QDBusPendingCall untaken = call(QStringLiteral("OpenInEditor"), {QByteArray("x")});
    EXPECT_EQ(finished(untaken).errorMessage(), "The capture was cancelled.");
}

TEST_F(DBusAutomationServiceTest, wrongArgumentsAndUnknownMethodsAreRefusedWithoutReachingTheOwner) {
    // Stays false only if both calls are turned away before a callback is looked up.
    bool reached = false;
    service->onTakeScreenshot = [&](const QString&, AutomationService::Answer<Image>) { reached = true; };
    // The number travels as a 32-bit integer, signature "i", while the method takes "s", so the
    // comparison of signatures refuses it.
    QDBusPendingCall wrong = call(QStringLiteral("TakeScreenshot"), {42});
    EXPECT_EQ(finished(wrong).errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    // The method has no entry in the signature table, so it is refused as unknown before its
    // arguments matter.
    QDBusPendingCall unknown = call(QStringLiteral("DeleteEverything"), {});
    EXPECT_EQ(finished(unknown).errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_FALSE(reached);
}

TEST_F(DBusAutomationServiceTest, aSecondInstanceFindsTheNameTakenAndAsksTheFirstToReopen) {
    int reopened = 0;
    service->onReopen = [&] { ++reopened; };
    // Uses the client's connection, because the bus decides ownership by connection: on the first
    // service's own connection the name would count as already held by the asker.
    DBusAutomationService second(testServiceName(), client);
    EXPECT_EQ(second.registerService(), AutomationService::Registration::alreadyRunning);
    // Asking needs no registration of its own, so it works for an instance that was just refused
    // the name. The first service answers on this same thread, which is possible because the call
    // keeps processing events while it waits.
    EXPECT_TRUE(second.requestReopen());
    EXPECT_TRUE(testing::waitUntil([&] { return reopened == 1; }));

    // Once the first gives the name up, nobody answers.
    service->unregisterService();
    // The name has no owner now, so the bus returns an error and the result is false.
    EXPECT_FALSE(second.requestReopen());
}

// An answer over 64 MiB (a noise-like screenshot of a very large display) would make libdbus
// abort the application: it is answered with an error, and the service keeps answering.
TEST_F(DBusAutomationServiceTest, anAnswerTooLargeForDBusIsAnErrorAndTheServiceGoesOn) {
    // One byte over the limit: 64 × 1024 × 1024 is 67108864, and this holds 67108865. The check
    // refuses sizes greater than the limit, so this is the smallest answer it turns away.
    QByteArray noise(AutomationService::maximumReplyBytes + 1, Qt::Uninitialized);
    // The start value must not be zero: shifts and exclusive-ors of zero stay zero, and the bytes
    // would not vary. A fixed start gives the same bytes on each run.
    quint32 state = 2463534242u;
    for (char& byte : noise) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        byte = char(state);
    }
    // A text unlike the default, so the test also shows that the owner's own wording reaches the
    // caller.
    service->oversizedReplyMessage = QStringLiteral("too large");
    service->onTakeScreenshot = [&](const QString&, AutomationService::Answer<Image> answer) {
        answer(Image{noise, QStringLiteral("huge.png")});
    };
    service->onRedactImage = [&](const QByteArray& data, const QString&, AutomationService::Answer<Image> answer) {
        answer(Image{data, QStringLiteral("small.png")});
    };
    QDBusPendingCall large = call(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullDisplay")});
    const QDBusMessage refused = finished(large);
    EXPECT_EQ(refused.errorName(), DBusAutomationService::errorName);
    EXPECT_EQ(refused.errorMessage(), "too large");

    // A second, ordinary call proves that the refusal left the process and its connection working.
    // The empty file name stands for none given.
    QDBusPendingCall small = call(QStringLiteral("RedactImage"), {QByteArray("png"), QString()});
    EXPECT_EQ(finished(small).type(), QDBusMessage::ReplyMessage);
}

// libdbus stops reading after about 63 MiB of received calls; the application must still hear
// the next call, the single-instance Reopen included.
TEST_F(DBusAutomationServiceTest, aVeryLargeCallLeavesTheServiceListening) {
    // Answers with the size alone, so the large data travels in one direction and the reply stays
    // small.
    service->onExtractText = [&](const QByteArray& data, AutomationService::Answer<QString> answer) {
        answer(QString::number(data.size()));
    };
    int reopened = 0;
    service->onReopen = [&] { ++reopened; };
    // Each call carries 67108000 bytes, which is above 63 MiB (66060288) but still below the 64
    // MiB that one array may hold (67108864). The second round shows that a further large call
    // gets through after the first.
    for (int round = 0; round < 2; ++round) {
        QDBusPendingCall large = call(QStringLiteral("ExtractText"), {QByteArray(67'108'000, 'x')});
        const QDBusMessage answer = finished(large);
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        EXPECT_EQ(answer.arguments().at(0).toString(), "67108000");
        // A small call straight after the large one: it would go unanswered if the connection had
        // stopped reading.
        QDBusPendingCall ping = call(QStringLiteral("Reopen"), {});
        EXPECT_EQ(finished(ping).type(), QDBusMessage::ReplyMessage) << round;
    }
    EXPECT_EQ(reopened, 2);
}

// A session bus of the test's own at a fixed address, so that it can be stopped and started
// again as a desktop's bus is when it restarts.
struct PrivateBus {
    QString path;
    QProcess daemon;
    QString address() const { return QStringLiteral("unix:path=") + path; }
    bool start() {
        // Killing the daemon can leave its socket file behind. With the old file in place, the
        // wait below would end before the new daemon was listening.
        QFile::remove(path);
        // Without forking, the daemon stays the process that QProcess started, so stop() ends the
        // daemon itself.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--nopidfile"), QStringLiteral("--address=") + address()});
        // A started process is not yet a listening one. The socket file appears when the daemon
        // has bound its address.
        return daemon.waitForStarted() && testing::waitUntil([&] { return QFile::exists(path); });
    }
    void stop() {
        // Ends the daemon without giving it a chance to say goodbye, so the service has to notice
        // the loss by itself.
        daemon.kill();
        daemon.waitForFinished();
    }
    bool owns(const QString& name) const {
        // Looks from a new connection each time, since one kept from before a restart would be
        // dead. The name is given up again below, so that the next probe does not get the old
        // connection back.
        QDBusConnection probe = QDBusConnection::connectToBus(address(), QStringLiteral("automation-test-probe"));
        // The connection is tested first, because there is no bus interface to ask when the daemon
        // is down.
        const bool owned = probe.isConnected() && probe.interface()->isServiceRegistered(name).value();
        QDBusConnection::disconnectFromBus(QStringLiteral("automation-test-probe"));
        return owned;
    }
};

TEST(DBusAutomationServiceBus, aRestartedSessionBusGivesTheNameBackToTheRunningApplication) {
    QTemporaryDir folder;
    PrivateBus bus{folder.filePath(QStringLiteral("bus"))};
    ASSERT_TRUE(bus.start());
    int made = 0;
    // Serves both as the first connection and as the connector. The counter gives each connection
    // a new name, so a retry does not get the dropped one back.
    const auto connect = [&] {
        return QDBusConnection::connectToBus(bus.address(), QStringLiteral("automation-test-service-%1").arg(++made));
    };
    {
        // Lives in a block of its own, so that its destructor has released the name before the
        // check that follows.
        DBusAutomationService service(testServiceName(), connect(), connect);
        ASSERT_EQ(service.registerService(), AutomationService::Registration::registered);
        ASSERT_TRUE(bus.owns(testServiceName()));
        // The restarted daemon knows nothing of the earlier owner, so the name can come back only
        // if the service notices the loss and registers again.
        bus.stop();
        ASSERT_TRUE(bus.start());
        // The service looks at its connection every two seconds, so twenty seconds leave room for
        // several checks on a slow machine.
        EXPECT_TRUE(testing::waitUntil([&] { return bus.owns(testServiceName()); }, std::chrono::seconds(20)));
    }
    // Let go of on the way out, as before.
    EXPECT_FALSE(bus.owns(testServiceName()));
    bus.stop();
    // The session's address may name the first bus's identity, which the new one does not have.
    EXPECT_EQ(DBusAutomationService::withoutServerIdentity("unix:path=/tmp/b,guid=aa02;tcp:host=h,guid=1,port=5"),
              "unix:path=/tmp/b;tcp:host=h,port=5");
    // An address that names no identity must come back unchanged.
    EXPECT_EQ(DBusAutomationService::withoutServerIdentity("unix:path=/run/user/1000/bus"), "unix:path=/run/user/1000/bus");
}

} // namespace
} // namespace zentrope::platform

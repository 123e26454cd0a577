#include "RedactionFixture.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString bus = QStringLiteral(ZENTROPE_BUNDLE_ID);

} // namespace

// Redact Image over the session bus, with a custom rule stored as the Redaction pane writes it.
TEST(Redaction, RedactImageCoversFindingsAndCustomRulesAndDropsTextChunks) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QTemporaryDir home;
    const QString config = home.filePath("config/" ZENTROPE_BUNDLE_ID);
    ASSERT_TRUE(QDir().mkpath(config));
    const QByteArray rules = QStringLiteral(R"([{"id":"%1","name":"ACME","pattern":"ACME-[0-9]{6}","isRegularExpression":true}])")
                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                                 .toUtf8();
    QFile defaults(config + "/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"zentrope.redaction.customRules": {"$data": ")" + rules.toBase64() + R"("}})");
    defaults.close();

    std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(process);
    QDBusConnection session = QDBusConnection::sessionBus();
    for (int i = 0; i < 200 && !session.interface()->isServiceRegistered(bus).value(); ++i) QThread::msleep(50);
    QDBusMessage call = QDBusMessage::createMethodCall(bus, "/com/zentrope/app", "com.zentrope.app.Automation", "RedactImage");
    call << zentrope::testing::redactionFixturePNG() << QStringLiteral("Receipt.png");
    const QDBusMessage reply = session.call(call, QDBus::Block, 120000);
    process->terminate();
    process->waitForFinished(20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QByteArray png = reply.arguments().at(0).toByteArray();
    EXPECT_FALSE(png.contains("tEXt") || png.contains("iTXt") || png.contains("zTXt"));
    const QImage redacted = QImage::fromData(png, "PNG");
    ASSERT_EQ(redacted.size(), QSize(700, 200));
    EXPECT_FALSE(zentrope::testing::hasInk(redacted, zentrope::testing::emailTop, zentrope::testing::emailBottom)) << "the e-mail line still shows";
    EXPECT_FALSE(zentrope::testing::hasInk(redacted, zentrope::testing::orderTop, zentrope::testing::orderBottom)) << "the custom rule's line still shows";
    EXPECT_EQ(redacted.pixelColor(690, 100), QColor(Qt::white));
}

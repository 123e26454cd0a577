#include "RedactionFixture.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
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
    const QByteArray rules = QStringLiteral(R"([{"id":"%1","name":"ACME","pattern":"ACME-[0-9]{6}","isRegularExpression":true}])")
                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                                 .toUtf8();
    ASSERT_TRUE(zentrope::testing::writeSettings(home, R"({"zentrope.redaction.customRules": {"$data": ")" + rules.toBase64() + R"("}})"));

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
    const int number = zentrope::testing::orderNumberLeft();
    EXPECT_FALSE(zentrope::testing::hasInk(redacted, zentrope::testing::orderTop, zentrope::testing::orderBottom, number))
        << "the custom rule's match still shows";
    EXPECT_TRUE(zentrope::testing::hasInk(redacted, zentrope::testing::orderTop, zentrope::testing::orderBottom, 0, number - 12))
        << "the word before the match went with it";
    EXPECT_EQ(redacted.pixelColor(690, 100), QColor(Qt::white));
}

// A chat message with a card number, a README paragraph with an e-mail address and a config
// line with a key, as screens show them. Redact Image hides each finding, and Extract Text
// still reads the rest of its line in the result.
TEST(Redaction, RedactImageHidesTheFindingAndLeavesTheRestOfItsLineReadable) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QImage screen(1100, 260, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(233, 233, 235));
        painter.drawRoundedRect(QRectF(20, 16, 520, 44), 18, 18);
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(QPointF(38, 44), QStringLiteral("Can you try this one instead: 4111 1111 1111 1111"));
        painter.setPen(QColor(36, 41, 47));
        painter.drawText(QPointF(20, 120), QStringLiteral("Keeps the finance ledger in sync. Questions go to ops@example.com"));
        painter.fillRect(QRect(20, 160, 560, 60), QColor(246, 248, 250));
        font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        painter.setFont(font);
        painter.drawText(QPointF(36, 196), QStringLiteral("AWS_ACCESS_KEY_ID = AKIAIOSFODNN7EXAMPLE"));
    }
    QTemporaryDir home;
    std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(process);
    QDBusConnection session = QDBusConnection::sessionBus();
    for (int i = 0; i < 200 && !session.interface()->isServiceRegistered(bus).value(); ++i) QThread::msleep(50);
    const auto call = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(bus, "/com/zentrope/app", "com.zentrope.app.Automation", method);
        message.setArguments(arguments);
        return session.call(message, QDBus::Block, 120000);
    };
    const QDBusMessage read = call("ExtractText", {zentrope::testing::pngBytes(screen)});
    const QDBusMessage redacted = call("RedactImage", {zentrope::testing::pngBytes(screen), QStringLiteral("Chat.png")});
    ASSERT_EQ(redacted.type(), QDBusMessage::ReplyMessage) << redacted.errorMessage().toStdString();
    const QDBusMessage reread = call("ExtractText", {redacted.arguments().at(0).toByteArray()});
    process->terminate();
    process->waitForFinished(20000);
    ASSERT_EQ(read.type(), QDBusMessage::ReplyMessage) << read.errorMessage().toStdString();
    ASSERT_EQ(reread.type(), QDBusMessage::ReplyMessage) << reread.errorMessage().toStdString();
    const QString before = read.arguments().at(0).toString();
    const QString after = reread.arguments().at(0).toString();
    EXPECT_TRUE(before.contains(QStringLiteral("ACCESS"))) << before.toStdString();
    // Extract Text keeps a card number masked but for its last four digits.
    for (const QString& finding : {QStringLiteral("•••• 1111"), QStringLiteral("ops@example.com"),
                                   QStringLiteral("AKIAIOSFODNN7EXAMPLE")}) {
        EXPECT_TRUE(before.contains(finding)) << finding.toStdString() << " was not read in:\n" << before.toStdString();
        EXPECT_FALSE(after.contains(finding.right(4))) << finding.toStdString() << " still reads in:\n" << after.toStdString();
    }
    for (const QString& rest : {QStringLiteral("Can you try this one instead"), QStringLiteral("Questions go to"),
                                QStringLiteral("ACCESS")})
        EXPECT_TRUE(after.contains(rest)) << rest.toStdString() << " was lost:\n" << after.toStdString();
}

// A capture beyond 40 megapixels with "Redact faces" on, as a scrolled page makes: the scan
// finishes, and both the text and the face are covered.
TEST(Redaction, RedactImageOfALargeCaptureWithFacesOnCoversTheTextAndTheFace) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    const QImage portrait(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    ASSERT_FALSE(portrait.isNull());
    QTemporaryDir home;
    ASSERT_TRUE(zentrope::testing::writeSettings(home, R"({"zentrope.redaction.detectsFaces": true})"));

    // The text fixture at the top left; the portrait's face, about 400 pixels across, further down.
    QImage capture(6500, 6500, QImage::Format_RGB32);
    capture.fill(Qt::white);
    const QRect face(3000, 3000, 1000, 1000);
    {
        QPainter painter(&capture);
        painter.drawImage(QPoint(0, 0), QImage::fromData(zentrope::testing::redactionFixturePNG(), "PNG"));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(face, portrait.copy(100, 20, 256, 256));
    }
    const QByteArray png = zentrope::testing::pngBytes(capture);

    std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(process);
    QDBusConnection session = QDBusConnection::sessionBus();
    for (int i = 0; i < 200 && !session.interface()->isServiceRegistered(bus).value(); ++i) QThread::msleep(50);
    QDBusMessage call = QDBusMessage::createMethodCall(bus, "/com/zentrope/app", "com.zentrope.app.Automation", "RedactImage");
    call << png << QStringLiteral("Scrolled.png");
    const QDBusMessage reply = session.call(call, QDBus::Block, 240000);
    process->terminate();
    process->waitForFinished(20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Beyond Qt's default decoding limit of 128 MiB.
    QImageReader::setAllocationLimit(0);
    const QImage redacted = QImage::fromData(reply.arguments().at(0).toByteArray(), "PNG");
    ASSERT_EQ(redacted.size(), QSize(6500, 6500));
    EXPECT_FALSE(zentrope::testing::hasInk(redacted.copy(0, 0, 700, 200), zentrope::testing::emailTop,
                                           zentrope::testing::emailBottom))
        << "the e-mail line still shows";
    // An opaque box lies over the face: a good share of the portrait turned black.
    qint64 covered = 0;
    for (int y = face.top(); y <= face.bottom(); y += 4)
        for (int x = face.left(); x <= face.right(); x += 4)
            if (redacted.pixel(x, y) == qRgb(0, 0, 0) && capture.pixel(x, y) != qRgb(0, 0, 0)) ++covered;
    EXPECT_GT(covered, 250 * 250 / 10) << "the face still shows";
    EXPECT_EQ(redacted.pixelColor(6000, 6000), QColor(Qt::white));
}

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
    EXPECT_FALSE(zentrope::testing::hasInk(redacted, zentrope::testing::orderTop, zentrope::testing::orderBottom)) << "the custom rule's line still shows";
    EXPECT_EQ(redacted.pixelColor(690, 100), QColor(Qt::white));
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

#include "ZentropeProcess.h"

#include <QBuffer>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

// A 4K screenshot-like image: a gradient with one line of large text.
QByteArray fourKPNG() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(250, 250, 245));
    gradient.setColorAt(1, QColor(215, 225, 240));
    painter.fillRect(image.rect(), gradient);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(96);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(200, 400), QStringLiteral("Parallel import"));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Every pool thread once sat in the PNG encoder waiting for strips that no thread was left to
// run, and the application never answered again. Thirty-two imports at once, half read for
// text and half opened in the editor, are each answered.
TEST(ParallelImports, ThirtyTwoFourKImportsAreEachAnswered) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(process);
    ASSERT_TRUE(zentrope::testing::waitUntilAnswering());

    QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    automation.setTimeout(int(std::chrono::milliseconds(240s).count()));
    const QByteArray png = fourKPNG();
    std::vector<QDBusPendingCall> texts;
    std::vector<QDBusPendingCall> editors;
    for (int i = 0; i < 16; ++i) {
        texts.push_back(automation.asyncCall("ExtractText", png));
        editors.push_back(automation.asyncCall("OpenInEditor", png));
    }
    const auto finished = [](const std::vector<QDBusPendingCall>& calls) {
        return std::ranges::all_of(calls, [](const QDBusPendingCall& call) { return call.isFinished(); });
    };
    EXPECT_TRUE(waitUntil([&] { return finished(texts) && finished(editors); }, 240s));
    for (const QDBusPendingCall& call : texts) {
        QDBusPendingReply<QString> reply(call);
        ASSERT_TRUE(reply.isFinished());
        ASSERT_FALSE(reply.isError()) << reply.error().message().toStdString();
        EXPECT_TRUE(reply.value().contains(QStringLiteral("Parallel"))) << reply.value().toStdString();
    }
    for (const QDBusPendingCall& call : editors) {
        ASSERT_TRUE(call.isFinished());
        // An editor call may find a capture already taking the screen; it is answered all the same.
        if (call.isError()) EXPECT_EQ(call.error().name(), QStringLiteral("com.zentrope.app.Error"));
    }
    // Still listening afterwards.
    EXPECT_EQ(automation.call("Reopen").type(), QDBusMessage::ReplyMessage);
    process->terminate();
    process->waitForFinished(20000);
}

#include "ZentropeProcess.h"

#include <QBuffer>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

// A 4K image with a smooth gradient: a real PNG to decode and encode again, with nothing for
// text recognition to dwell on.
QByteArray fourKPNG() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(250, 250, 245));
    gradient.setColorAt(1, QColor(215, 225, 240));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answered by the application itself: a reply, or its own error (busy, nothing found), never
// the bus giving up on it.
bool answered(const QDBusPendingCall& call) {
    return call.isFinished() && (!call.isError() || call.error().name() == QStringLiteral("com.zentrope.app.Error"));
}

} // namespace

// Every pool thread once sat in the PNG encoder waiting for strips that no thread was left to
// run, and the application never answered again. Thirty-two imports at once, some read for
// text and the others opened in the editor, are each answered.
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
    std::vector<QDBusPendingCall> calls;
    // Every eighth is read for text; recognition of a 4K image is slow in a sanitised build.
    for (int i = 0; i < 32; ++i) calls.push_back(automation.asyncCall(i % 8 == 0 ? "ExtractText" : "OpenInEditor", png));
    EXPECT_TRUE(waitUntil([&] { return std::ranges::all_of(calls, &QDBusPendingCall::isFinished); }, 240s));
    for (const QDBusPendingCall& call : calls)
        EXPECT_TRUE(answered(call)) << call.error().name().toStdString() << ": " << call.error().message().toStdString();
    // Still listening afterwards.
    EXPECT_EQ(automation.call("Reopen").type(), QDBusMessage::ReplyMessage);
    process->terminate();
    process->waitForFinished(20000);
}

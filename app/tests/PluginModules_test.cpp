#include "RedactionFixture.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <span>

namespace {

// Each plug-in module with a library only it brings in.
struct Module {
    const char* file;
    const char* library;
};
constexpr Module recognitionModules[] = {
    {"/lib/zentrope/plugins/text-recognition.so", "libtesseract.so"},
    {"/lib/zentrope/plugins/barcodes.so", "libZXing.so"},
    {"/lib/zentrope/plugins/faces.so", "libdlib.so"},
    {"/lib/zentrope/plugins/data-detector.so", "libphonenumber.so"},
};
constexpr Module videoModules[] = {
    {"/lib/zentrope/plugins/video.so", "libavcodec.so"},
    {"/lib/zentrope/plugins/video-player.so", "libQt6Multimedia.so"},
};
// Loaded by a first use that neither start-up nor a redaction scan makes: the language of a text
// (translation), other applications' elements (scrolling capture, Send to), and Qt's image-format
// plug-ins, which the first image read from a file probes all at once (TIFF, WebP, MNG, … with
// their libraries).
constexpr Module laterModules[] = {
    {"/lib/zentrope/plugins/language.so", "libcld2.so"},
    {"/lib/zentrope/plugins/accessibility.so", "libatspi.so"},
    {"/plugins/imageformats/libqtiff.so", "libtiff.so"},
    {"/plugins/imageformats/libqwebp.so", "libwebp.so"},
    {"/plugins/imageformats/libqmng.so", "libmng.so"},
};

} // namespace

// The program maps none of the large libraries, nor Qt's image-format plug-ins, at start and while
// idle; a scan that reads text, codes, faces and phone numbers brings in their modules, and those
// alone.
TEST(PluginModules, RecognitionLibrariesAreMappedByTheFirstScanAndNotBefore) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QTemporaryDir home;
    ASSERT_TRUE(zentrope::testing::writeSettings(home, R"({"zentrope.redaction.detectsFaces": true})"));

    std::unique_ptr<QProcess> process = zentrope::testing::startZentrope(home);
    ASSERT_TRUE(process);
    // The bus name alone: the usual probe call hands over bytes to read as an image, and the
    // first image read loads the image-format plug-ins.
    ASSERT_TRUE(zentrope::testing::waitUntil(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(ZENTROPE_BUNDLE_ID).value(); },
        std::chrono::seconds(30)));
    // What start-up does after the bus name (the capture path's warm-up) has had its turn.
    QThread::msleep(1500);
    const QString idle = zentrope::testing::mappedFiles(process->processId());
    ASSERT_FALSE(idle.isEmpty());
    for (const auto modules : {std::span<const Module>(recognitionModules), std::span<const Module>(videoModules),
                               std::span<const Module>(laterModules)})
        for (const Module& module : modules) {
            EXPECT_FALSE(idle.contains(module.file)) << module.file << " is mapped at start";
            EXPECT_FALSE(idle.contains(module.library)) << module.library << " is mapped at start";
        }

    QDBusMessage call = QDBusMessage::createMethodCall(ZENTROPE_BUNDLE_ID, "/com/zentrope/app",
                                                       "com.zentrope.app.Automation", "RedactImage");
    call << zentrope::testing::redactionFixturePNG() << QStringLiteral("Receipt.png");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 120000);
    const QString scanned = zentrope::testing::mappedFiles(process->processId());
    process->terminate();
    process->waitForFinished(20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    for (const Module& module : recognitionModules) {
        EXPECT_TRUE(scanned.contains(module.file)) << module.file << " is not mapped after a scan";
        EXPECT_TRUE(scanned.contains(module.library)) << module.library << " is not mapped after a scan";
    }
    for (const Module& module : videoModules) EXPECT_FALSE(scanned.contains(module.file)) << module.file;
}

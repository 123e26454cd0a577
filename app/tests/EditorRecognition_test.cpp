#include "AccessibleTree.h"
#include "AccessibleZentrope.h"
#include "AtspiAccessibility.h"
#include "DesktopTools.h"
#include "TestSupport.h"
#include "TextImage.h"
#include "ZentropeProcess.h"

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Recognition in the editor as a person meets it: a capture showing a card number, a link and a
// QR code opens in the editor, and the recognition button fills the side panel.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;
using zentrope::platform::AccessibleElementRef;

// Two lines in the pinned test font and a QR code made with ZXing's writer, well apart.
QByteArray capturePNG() {
    QImage image = textImage(QSize(760, 300), 20,
                             {{{20, 60}, QStringLiteral("Card 4111 1111 1111 1111")},
                              {{20, 120}, QStringLiteral("Docs at https://example.com/help")}});
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode("https://zentrope.example/receipt", 160, 160);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(560 + x, 100 + y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return pngBytes(image);
}

class EditorRecognition : public AccessibleZentrope {
protected:
    void SetUp() override { start(); }
};

TEST_F(EditorRecognition, theRecognitionButtonShowsTheMaskedCardTheLinkAndTheQRCode) {
    ASSERT_EQ(automation().call("OpenInEditor", capturePNG()).type(), QDBusMessage::ReplyMessage);
    ASSERT_FALSE(run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zentrope Editor$"}).trimmed().isEmpty());

    zentrope::platform::AtspiAccessibility accessibility;
    AccessibleElementRef application;
    ASSERT_TRUE(waitUntil([&] { return bool(application = accessibility.application(process.processId())); }, 20s));
    std::vector<AccessibleElementRef> buttons;
    ASSERT_TRUE(waitUntil(
        [&] { return !(buttons = elementsNamed(application, "Recognise text, QR, or payment card")).empty(); }, 20s));
    ASSERT_TRUE(press(buttons.front()));

    // Each count is held to its word by no-break spaces, so a wrapped summary never splits one.
    const QString summary = QStringLiteral("2\u00A0text\u00A0lines  ·  1\u00A0link  ·  1\u00A0payment\u00A0card  ·  1\u00A0QR\u00A0code");
    EXPECT_TRUE(waitUntil([&] { return !elementsNamed(application, summary).empty(); }, 60s));
    std::vector<AccessibleElementRef> transcripts;
    collect(application, [](const AccessibleElementRef& element) {
        return element->valueText().value_or(QString()).contains(QStringLiteral("•••• •••• •••• 1111"));
    }, transcripts);
    EXPECT_FALSE(transcripts.empty()) << "the transcript shows the card number masked";
    std::vector<AccessibleElementRef> revealed;
    collect(application, [](const AccessibleElementRef& element) {
        return element->valueText().value_or(QString()).contains(QStringLiteral("4111 1111 1111 1111"));
    }, revealed);
    EXPECT_TRUE(revealed.empty()) << "the full card number shows before it is revealed";
    EXPECT_EQ(elementsNamed(application, "Copy payment card image").size(), 1u) << "one card row";
    EXPECT_EQ(elementsNamed(application, "Copy Link").size(), 1u) << "one link row";
    EXPECT_EQ(elementsNamed(application, "Copy QR code").size(), 1u) << "one QR code row";
}

} // namespace

#include "ZentropeAutomationImageWork.h"

#include "ImageImport.h"
#include "PngEncoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

namespace Work = ZentropeAutomationImageWork;

// The single-digit minute and second show the zero padding in the default name: 14:05:09 becomes
// "14.05.09".
const QDateTime lastJanuary(QDate(2025, 1, 31), QTime(14, 5, 9));

// The buffer writes straight into the returned array, so it holds the complete encoded file once
// the temporary writer is done.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QImage sample() {
    QImage image(6, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(20, 140, 220));
    image.setPixelColor(0, 0, Qt::red);
    return image;
}

// Draws nothing but tells the test whether it was asked, and can fail.
struct MarkingRedaction : ZentropeAutomationRedaction {
    bool drawingFails = false;
    // Unset means drawing was not requested, which an empty list of findings could not express. It
    // is mutable because the interface's method is const.
    mutable std::optional<Findings> drawn;

    std::expected<Findings, QString> scanSynchronously(const ImageRef&, const QString&, const PrivateHandoffDetection&) const override {
        return Findings{};
    }
    std::optional<ActiveCapture> redactedCapture(const ActiveCapture&, const Findings& findings, RedactionStyle) const override {
        // Noted before the failure check, so a drawing that fails still counts as asked for.
        drawn = findings;
        if (drawingFails) return std::nullopt;
        QImage black(6, 4, QImage::Format_RGBA8888_Premultiplied);
        black.fill(Qt::black);
        return ActiveCapture(makeImageRef(std::move(black)));
    }
};

TEST(ZentropeAutomationImageWork, fileNamesKeepTheGivenNameCleanedOrFallBackToTheDatedDefault) {
    struct Case {
        std::optional<QString> given;
        QString expected;
    };
    // Only the last extension goes, so "archive.tar.gz" keeps ".tar". Separators and the line
    // break become hyphens, while outer spaces and leading dots are dropped. " ... .png" has
    // nothing left after that and takes the dated name, but in ".png" the leading dot starts no
    // extension, so "png" survives as the name.
    const Case cases[] = {
        {QStringLiteral("Receipt.jpeg"), QStringLiteral("Receipt.png")},
        {QStringLiteral("archive.tar.gz"), QStringLiteral("archive.tar.png")},
        {QStringLiteral("Notes"), QStringLiteral("Notes.png")},
        {QStringLiteral("  ..hidden plan.txt "), QStringLiteral("hidden plan.png")},
        {QStringLiteral("a/b:c\\d\ne.png"), QStringLiteral("a-b-c-d-e.png")},
        {std::nullopt, QStringLiteral("Zentrope 2025-01-31 at 14.05.09.png")},
        {QString(), QStringLiteral("Zentrope 2025-01-31 at 14.05.09.png")},
        {QStringLiteral(" ... .png"), QStringLiteral("Zentrope 2025-01-31 at 14.05.09.png")},
        {QStringLiteral(".png"), QStringLiteral("png.png")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.given.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(Work::pngFileName(item.given, lastJanuary), item.expected);
    }
}

TEST(ZentropeAutomationImageWork, longNamesAreCutAtTwoHundredCharactersWithoutSplittingOne) {
    // This character takes two UTF-16 units in a QString. 250 of them make 500 units, and the
    // expected left(400) is exactly 200 whole characters; a cut at 200 units would keep only 100.
    const QString face = QStringLiteral("\U0001F642");
    QString name;
    for (int index = 0; index < 250; ++index) name += face;
    const QString result = Work::pngFileName(name + QStringLiteral(".jpg"), lastJanuary);
    EXPECT_EQ(result, name.left(400) + QStringLiteral(".png"));
}

TEST(ZentropeAutomationImageWork, dataThatIsNoImageCarriesTheImportText) {
    struct Case {
        const char* name;
        QByteArray data;
        QString message;
    };
    const QByteArray png = encoded(sample(), "png");
    // Half a PNG still begins with the PNG signature, so the format is recognised and decoding is
    // what fails. Plain words fail earlier, hence the different text.
    const Case cases[] = {
        {"not an image", QByteArray("plain words, not pixels"), QStringLiteral("Zentrope does not support that image format.")},
        {"cut short", png.left(png.size() / 2), QStringLiteral("Zentrope could not decode that image.")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        auto capture = Work::capture(item.data);
        ASSERT_FALSE(capture);
        EXPECT_EQ(capture.error(), ZentropeAutomationError::unreadableImage(item.message));
    }
}

TEST(ZentropeAutomationImageWork, aDecodedImageIsReturnedAsItsOwnPngWhenNothingWasFound) {
    auto capture = Work::capture(encoded(sample(), "jpeg"));
    ASSERT_TRUE(capture);
    MarkingRedaction redaction;
    auto image = Work::redacted(*capture, {}, QStringLiteral("Receipt.jpeg"), redaction);
    ASSERT_TRUE(image);
    // The source was a JPEG, so equal bytes show that the capture's PNG is handed back, not the
    // caller's data.
    EXPECT_EQ(image->data, *capture->pngData());
    EXPECT_EQ(image->fileName, "Receipt.png");
    EXPECT_EQ(image->typeIdentifier, "public.png");
    EXPECT_FALSE(redaction.drawn);
}

TEST(ZentropeAutomationImageWork, findingsAreDrawnAndAFailedDrawingReturnsNothing) {
    auto capture = Work::capture(encoded(sample(), "png"));
    ASSERT_TRUE(capture);
    MarkingRedaction redaction;
    const ZentropeAutomationRedaction::Findings findings{Rect(1, 1, 2, 2)};

    auto image = Work::redacted(*capture, findings, std::nullopt, redaction, RedactionStyle::pixelated);
    ASSERT_TRUE(image);
    EXPECT_EQ(redaction.drawn, findings);
    EXPECT_NE(image->data, *capture->pngData());
    EXPECT_EQ(ImageImport::load(image->data)->image()->pixelColor(0, 0), QColor(Qt::black));

    redaction.drawingFails = true;
    EXPECT_EQ(Work::redacted(*capture, findings, std::nullopt, redaction).error(), ZentropeAutomationError::scanFailed());
}

TEST(ZentropeAutomationImageWork, aCaptureWithoutPngBytesCannotBeHandedBack) {
    const ActiveCapture empty(makeImageRef(QImage()));
    // A null image has no pixels to encode. This precondition is asserted first so that the error
    // below can be put down to the missing bytes.
    ASSERT_FALSE(empty.pngData());
    EXPECT_EQ(Work::png(empty, std::nullopt).error(), ZentropeAutomationError::encodingFailed());
}

} // namespace
} // namespace zentrope

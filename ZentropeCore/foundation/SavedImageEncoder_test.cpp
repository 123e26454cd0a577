/*
 * Checks the encoder by decoding what it produces: PNG and JPEG bytes go back through Qt's image
 * reader, so format, pixel size and colour can be compared, while PDF output is checked by its
 * header alone. Further cases cover the extension and title lookups, a null image and how the 1x
 * resize treats odd scales.
 */
#include "SavedImageEncoder.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

struct Decoded {
    QByteArray format;
    QImage image;
};

// The format is asked for before the image is read, while the buffer still stands at the start of
// the data. Bytes that cannot be decoded give an empty format and a null image.
Decoded decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    return {format, reader.read()};
}

QImage opaqueImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(30, 120, 200));
    return image;
}

TEST(SavedImageFormatFile, ExtensionsAndTitles) {
    struct Case {
        const char* extension;
        std::optional<SavedImageFormat> format;
    };
    // Case does not matter and "jpg" counts as JPEG, but a near miss such as "jpe" must give none.
    const Case cases[] = {{"png", SavedImageFormat::png},  {"PNG", SavedImageFormat::png},
                          {"JPG", SavedImageFormat::jpeg}, {"Jpeg", SavedImageFormat::jpeg},
                          {"jpeg", SavedImageFormat::jpeg}, {"pdf", SavedImageFormat::pdf},
                          {"tiff", std::nullopt},          {"", std::nullopt},
                          {"jpe", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(savedImageFormatFromFileExtension(QString::fromUtf8(c.extension)), c.format) << c.extension;
    }
    EXPECT_EQ(fileExtension(SavedImageFormat::jpeg), "jpeg");
    EXPECT_EQ(popUpTitle(SavedImageFormat::jpeg), "JPEG");
    EXPECT_EQ(contentType(SavedImageFormat::pdf), "application/pdf");
}

TEST(SavedImageEncoder, EncodesEachFormatAtFullAndOneXSize) {
    // 100.5 rounds up to 101 and 49.5 to 50.
    const QImage image = opaqueImage(201, 99);
    struct Case {
        SavedImageFormat format;
        bool oneX;
        const char* decodedFormat;
        QSize size;
    };
    const Case cases[] = {
        {SavedImageFormat::png, false, "png", {201, 99}},
        {SavedImageFormat::png, true, "png", {101, 50}},
        {SavedImageFormat::jpeg, false, "jpeg", {201, 99}},
        {SavedImageFormat::jpeg, true, "jpeg", {101, 50}},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> bytes = SavedImageEncoder::data(image, c.format, c.oneX, 2);
        ASSERT_TRUE(bytes) << c.decodedFormat << c.oneX;
        const Decoded decoded = decode(*bytes);
        EXPECT_EQ(decoded.format, c.decodedFormat);
        EXPECT_EQ(decoded.image.size(), c.size) << c.decodedFormat << c.oneX;
    }
    // The PDF must come out with the 1x choice on or off; its page size is not compared here.
    for (bool oneX : {false, true}) {
        const std::optional<QByteArray> pdf = SavedImageEncoder::data(image, SavedImageFormat::pdf, oneX, 2);
        ASSERT_TRUE(pdf);
        EXPECT_TRUE(pdf->startsWith("%PDF-"));
    }
}

TEST(SavedImageEncoder, NullImageEncodesToNothing) {
    for (SavedImageFormat format : allSavedImageFormats) {
        EXPECT_FALSE(SavedImageEncoder::data(QImage(), format, true, 2)) << rawValue(format).toStdString();
    }
}

TEST(SavedImageEncoder, OneXKeepsTheSameImageWhenTheSizeStays) {
    const QImage pixel = opaqueImage(1, 1);
    // One pixel divided by 3 would round to 0, and a scale of 0.5 would enlarge it to 2, so both
    // must leave the image alone, as must zero and negative scales. Equal cache keys show that the
    // very same pixel data came back, not a copy.
    for (double scale : {3.0, 1.0, 0.5, 0.0, -2.0}) {
        EXPECT_EQ(SavedImageEncoder::resizedToOneX(pixel, scale).cacheKey(), pixel.cacheKey()) << scale;
    }
    const QImage large = opaqueImage(40, 30);
    EXPECT_EQ(SavedImageEncoder::resizedToOneX(large, 1).cacheKey(), large.cacheKey());
    EXPECT_EQ(SavedImageEncoder::resizedToOneX(large, std::nan("")).cacheKey(), large.cacheKey());
    // 40 / 4 is 10, and 30 / 4 is 7.5, which rounds up to 8.
    EXPECT_EQ(SavedImageEncoder::resizedToOneX(large, 4).size(), QSize(10, 8));
}

TEST(SavedImageEncoder, TransparencyStaysInPNGAndTurnsWhiteInJPEG) {
    QImage image(8, 8, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);

    const Decoded png = decode(*SavedImageEncoder::data(image, SavedImageFormat::png));
    EXPECT_EQ(qAlpha(png.image.pixel(4, 4)), 0);

    const Decoded jpeg = decode(*SavedImageEncoder::data(image, SavedImageFormat::jpeg));
    // JPEG has no alpha channel. A transparent premultiplied pixel holds zero in its colour
    // channels, so merely dropping the alpha would give black instead of white. The limit of 250
    // leaves room for lossy compression.
    const QRgb pixel = jpeg.image.pixel(4, 4);
    EXPECT_GE(qRed(pixel), 250);
    EXPECT_GE(qGreen(pixel), 250);
    EXPECT_GE(qBlue(pixel), 250);
}

} // namespace
} // namespace zentrope

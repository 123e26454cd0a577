/*
 * Encodes images built in code, decodes the PNG again and compares the pixels exactly. The input
 * is a small painted picture or seeded noise; Qt's reader decodes most results, and libpng's own
 * reader decodes the size sweep and the pure noise as well. Conversions of the source happen
 * before encoding, so what they lose does not count as a difference. The last test resizes the
 * global thread pool and has to restore it.
 */
#include "PngEncoding.h"

#include "Dispatch.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>

#include <png.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace zentrope;

namespace {

// Asymmetric, with partial transparency, so that flips, channel swaps and lost alpha show.
QImage sampleImage(QImage::Format format) {
    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 255));
    QPainter painter(&image);
    // Source mode stores the half-transparent red as it is. The default mode would blend it over
    // the opaque green and leave alpha at 255 throughout.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 5, 3, QColor(250, 0, 0, 128));
    painter.fillRect(30, 15, 7, 6, QColor(0, 0, 255, 255));
    painter.end();
    return image.convertToFormat(format);
}

} // namespace

TEST(PngEncoding, DecodesBackToTheSamePixels) {
    for (const auto format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied,
                              QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QImage image = sampleImage(format);
        const auto png = encodePNG(image);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngEncoding, NullImageGivesNone) { EXPECT_FALSE(encodePNG(QImage())); }

TEST(PngEncoding, LeavesTextOfADecodedFileBehind) {
    QImage image = sampleImage(QImage::Format_ARGB32);
    image.setText(QStringLiteral("Comment"), QStringLiteral("account 1234"));
    const auto png = encodePNG(image);
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->contains("account 1234"));
    EXPECT_EQ(QImage::fromData(*png).convertToFormat(QImage::Format_ARGB32), image);
}

namespace {

// Noise over a gradient: strips compress differently, and any misplaced row or byte shows.
QImage noiseImage(QSize size, QImage::Format format, quint32 seed) {
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 noise = random.generate();
            // Every seventh diagonal is raw noise, alpha included. The rest is a gradient with
            // alpha from 128 to 255, since noise >> 25 leaves seven bits below the set top bit. At
            // x = 300, y = 2 the colour is red 44, green 2, blue 46.
            row[x] = (x + y) % 7 == 0 ? noise : qRgba(x & 0xff, y & 0xff, (x ^ y) & 0xff, 0x80 | (noise >> 25));
        }
    }
    return image.convertToFormat(format);
}

// libpng's own reader, which checks every chunk's CRC and the stream's Adler-32.
std::optional<QImage> decodedByLibpng(const QByteArray& png) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.constData(), size_t(png.size()))) return std::nullopt;
    // Eight-bit RGBA in this byte order is the layout of Format_RGBA8888, so libpng can write
    // straight into the image. It takes the stride in components, which here equals bytes.
    reader.format = PNG_FORMAT_RGBA;
    QImage image(int(reader.width), int(reader.height), QImage::Format_RGBA8888);
    if (!png_image_finish_read(&reader, nullptr, image.bits(), image.bytesPerLine(), nullptr)) return std::nullopt;
    if (reader.warning_or_error != 0) return std::nullopt;
    return image;
}

struct RoundTrip {
    const char* name;
    QSize size;
    QImage::Format format;
};

} // namespace

TEST(PngEncoding, EverySizeAndFormatDecodesPixelExactInQtAndLibpng) {
    // The sizes steer the encoder's strips and batches. An opaque row of 641 pixels takes 1924
    // bytes with its filter byte, so 256 KiB needs 137 rows and 2001 rows make 15 strips with
    // eight or more pool threads, and still two with one. Rows of 100,003 RGBA pixels take 400,013
    // bytes, more than a whole batch, so they are compressed one at a time.
    const RoundTrip cases[] = {
        {"one pixel", {1, 1}, QImage::Format_RGB32},
        {"one translucent pixel", {1, 1}, QImage::Format_ARGB32},
        {"odd sides", {3, 5}, QImage::Format_ARGB32},
        {"odd width, a few rows", {1001, 7}, QImage::Format_RGB32},
        {"one tall column", {1, 3000}, QImage::Format_RGB32},
        {"many strips", {641, 2001}, QImage::Format_RGB32},
        {"many strips with alpha", {640, 1500}, QImage::Format_ARGB32},
        {"rows wider than a strip", {100'003, 3}, QImage::Format_ARGB32},
        {"opaque rows wider than a strip", {100'001, 3}, QImage::Format_RGB32},
        {"premultiplied", {333, 333}, QImage::Format_RGBA8888_Premultiplied},
        {"grey", {257, 129}, QImage::Format_Grayscale8},
        {"indexed", {99, 61}, QImage::Format_Indexed8},
    };
    quint32 seed = 1;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = noiseImage(c.size, c.format, seed++);
        const auto png = encodePNG(image);
        ASSERT_TRUE(png);
        const QImage byQt = QImage::fromData(*png, "PNG");
        ASSERT_FALSE(byQt.isNull());
        // Taken from the image after its conversion, so colours lost to the palette or to grey are
        // missing on both sides and the comparison can be exact.
        const QImage expected = image.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(byQt.convertToFormat(QImage::Format_RGBA8888), expected);
        const auto byLibpng = decodedByLibpng(*png);
        ASSERT_TRUE(byLibpng);
        EXPECT_EQ(*byLibpng, expected);
    }
}

// Pure noise leaves deflate nothing to match: every strip's output is as large as its rows or
// larger, the worst case for the room each strip's output is given.
TEST(PngEncoding, IncompressiblePixelsAcrossStripsDecodeExactly) {
    QImage image(601, 1500, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    const auto png = encodePNG(image);
    ASSERT_TRUE(png);
    // The bare samples are 601 * 1500 * 3 = 2,704,500 bytes. A smaller file would mean that
    // deflate had found something to shorten and the worst case was not reached.
    EXPECT_GT(png->size(), qsizetype(image.width()) * image.height() * 3);
    const std::optional<QImage> decoded = decodedByLibpng(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGB32), image);
}

TEST(PngEncoding, DeepImagesKeepSixteenBitsAChannel) {
    for (const auto format : {QImage::Format_RGBA64, QImage::Format_RGBX64, QImage::Format_A2RGB30_Premultiplied}) {
        SCOPED_TRACE(format);
        QImage image(45, 23, QImage::Format_RGBA64);
        QRandomGenerator random(7);
        // The top bit keeps alpha at 32768 or more, so no pixel becomes fully transparent, which
        // would wipe out its colour in the premultiplied format.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor::fromRgba64(quint16(random.generate()), quint16(random.generate()),
                                                             quint16(random.generate()), quint16(random.generate() | 0x8000)));
        image = image.convertToFormat(format);
        const auto png = encodePNG(image);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA64), image.convertToFormat(QImage::Format_RGBA64));
    }
}

TEST(PngEncoding, KeepsColourSpaceAndResolution) {
    // sRGB is written as an sRGB chunk and the other two as compressed ICC profiles, so the loop
    // takes both branches.
    for (const auto named : {QColorSpace::SRgb, QColorSpace::DisplayP3, QColorSpace::AdobeRgb}) {
        SCOPED_TRACE(int(named));
        QImage image = sampleImage(QImage::Format_RGB32);
        image.setColorSpace(QColorSpace(named));
        // Unequal values, about 144 and 72 dots per inch, so that swapped axes show.
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(2835);
        const auto png = encodePNG(image);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        EXPECT_EQ(decoded.colorSpace(), QColorSpace(named));
        EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
        EXPECT_EQ(decoded.dotsPerMeterY(), 2835);
    }
}

// Imports, agents' images and recognition encode on pool threads. With every pool thread inside
// the encoder at once, each must finish without a free thread to run its strips.
TEST(PngEncoding, FinishesWhenEveryPoolThreadEncodesAtOnce) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // Set before encoding, because the strip height depends on it: 2400 rows over twice two
    // threads gives 600 rows, more than the 219 that fill 256 KiB, hence four strips per encode.
    pool.setMaxThreadCount(2);
    const QImage image = noiseImage({400, 2400}, QImage::Format_RGB32, 11); // several strips
    constexpr int encodes = 4;
    std::atomic<int> matching{0};
    std::atomic<int> finished{0};
    std::promise<void> all;
    for (int i = 0; i < encodes; ++i) {
        platform::globalAsync([&] {
            const auto png = encodePNG(image);
            if (png && QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) == image) ++matching;
            // The match is counted before this, so the total is complete once the promise is set.
            // Only the task that reaches four sets it; a second set_value would throw.
            if (++finished == encodes) all.set_value();
        });
    }
    const bool done = all.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(done);
    // A deadlocked pool never drains: leave the process rather than hang in its teardown.
    if (!done) std::_Exit(1);
    EXPECT_EQ(matching.load(), encodes);
    // The tasks refer to locals of this test, and the last may still be returning from set_value,
    // so the pool drains before they go out of scope.
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
}

/*
 * Checks image import end to end by feeding it bytes built here: real encodings from Qt's writers,
 * and JPEG, BMP and GIF data assembled or patched by hand where a writer would not produce the
 * wanted header. The bytes go through one of the load overloads, and failure() turns the result
 * into an optional error that can be compared whole, payload included. Size and colour checks then
 * show which candidate was decoded and which way up it came out. The tests on files and the
 * clipboard share a fixture that gives each test its own temporary directory.
 */
#include "ImageImport.h"

#include "MemoryClipboard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zentrope;
using Kind = ImageImportError::Kind;
using platform::ClipboardItem;
namespace ClipboardType = platform::ClipboardType;

namespace zentrope {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImageImportError. A failed comparison then prints kind, URL and size instead of raw bytes.
void PrintTo(const ImageImportError& error, std::ostream* out) {
    *out << int(error.kind()) << ' ' << error.url().toString().toStdString() << ' ' << error.width() << "×" << error.height();
}
} // namespace zentrope

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed write the caller still gets whatever bytes were produced.
    EXPECT_TRUE(writer.write(image));
    return data;
}

// 40 × 30, the left quarter red and the rest blue, so that every turn and flip shows.
QImage markedImage() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it no longer holds the image
    // when that is returned.
    QPainter(&image).fillRect(0, 0, 10, 30, Qt::red);
    return image;
}

// Noise keeps the JPEG larger than the chunks its end is searched in.
QImage noiseImage() {
    QImage image(400, 300, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random->generate() | 0xff000000u);
    return image;
}

// Callers name T explicitly, since it sets the width of the field: append<quint32>(tiff, 8,
// little) writes four bytes, where a deduced type would follow the argument instead.
template <typename T>
void append(QByteArray& bytes, T value, bool little) {
    char raw[sizeof(T)];
    little ? qToLittleEndian(value, raw) : qToBigEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// An APP1 segment with an EXIF block whose IFD0 holds only the orientation tag.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation, bool little = false) {
    // The order of these fields is the TIFF layout that exifOrientation() walks. The header takes
    // 8 bytes, so the directory offset is 8; its entry count fills bytes 8 and 9, the single entry
    // starts at 10, and the orientation lands at 10 + 8 = 18.
    QByteArray tiff(little ? "II" : "MM");
    append<quint16>(tiff, 42, little);
    append<quint32>(tiff, 8, little);
    append<quint16>(tiff, 1, little);
    append<quint16>(tiff, 0x0112, little);
    append<quint16>(tiff, 3, little);
    append<quint32>(tiff, 1, little);
    append<quint16>(tiff, orientation, little);
    // A SHORT fills only half of the entry's four-byte value field; these two bytes pad the rest,
    // so that the next-directory offset of zero sits in its place.
    append<quint16>(tiff, 0, little);
    append<quint32>(tiff, 0, little);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    // The segment length counts its own two bytes but not the marker: 6 + 26 bytes of payload give
    // 34. It is big-endian as JPEG requires, even when the TIFF block inside is little-endian.
    append<quint16>(segment, quint16(payload.size() + 2), false);
    // The segment goes directly after the two-byte start-of-image marker, ahead of the segments
    // the encoder wrote.
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Rewrites the frame header's size; the scan no longer matches, but it is never reached.
QByteArray claimingSize(QByteArray jpeg, quint16 width, quint16 height) {
    // FF C0 opens a baseline frame header, so the JPEG must be a baseline one. Two bytes of
    // marker, two of length and one of precision come first, which puts the height at offset 5 and
    // the width at 7.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

// A BMP header claiming a size, with a colour table for 1 bit a pixel and no pixels at all.
QByteArray bmpHeader(quint32 width, quint32 height, quint16 bitsPerPixel) {
    // Two colours of four bytes each make the 8-byte table. The 54 used below is the 14-byte file
    // header plus the 40-byte info header, so file size and pixel offset both point just past the
    // table.
    const quint32 tableSize = bitsPerPixel == 1 ? 8 : 0;
    QByteArray bmp("BM");
    append<quint32>(bmp, 54 + tableSize, true);
    append<quint32>(bmp, 0, true);
    append<quint32>(bmp, 54 + tableSize, true);
    for (const quint32 value : {40u, width, height}) append<quint32>(bmp, value, true);
    append<quint16>(bmp, 1, true);
    append<quint16>(bmp, bitsPerPixel, true);
    for (int i = 0; i < 6; ++i) append<quint32>(bmp, 0, true);
    bmp.append(QByteArray(tableSize, '\xff'));
    return bmp;
}

// A GIF of two colours whose one frame, all of the first colour, sits on a logical screen
// that may be larger. Clear codes every two pixels keep every LZW code three bits wide.
QByteArray gif(QSize screen, QRect frame) {
    QByteArray g("GIF89a");
    append<quint16>(g, quint16(screen.width()), true);
    append<quint16>(g, quint16(screen.height()), true);
    // The length is passed explicitly here and in the other appends with zero bytes, because a
    // plain C string would stop at the first one.
    g.append("\x80\x00\x00", 3); // a global colour table of two entries
    g.append("\xff\x00\x00\x00\x00\xff", 6);
    g.append(char(0x2C));
    for (const int value : {frame.x(), frame.y(), frame.width(), frame.height()}) append<quint16>(g, quint16(value), true);
    g.append('\0');
    g.append(char(2)); // LZW minimum code size
    // With a minimum code size of 2, code 4 clears the table and 5 ends the data. After a clear
    // the second pixel adds entry 6, which still fits three bits; a third would add entry 7 and
    // make the decoder move on to four bits, so a clear comes first.
    std::vector<int> codes;
    for (qint64 i = 0; i < qint64(frame.width()) * frame.height(); ++i) {
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(0);
    }
    codes.push_back(5);
    QByteArray data;
    // Codes are packed from the lowest bit up. Three pixels give the codes 4 0 0 4 0 5, which come
    // out as the bytes 04 88 02, the last one from the two bits left over after the loop.
    quint32 pending = 0;
    int bits = 0;
    for (const int code : codes) {
        pending |= quint32(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, pending >>= 8) data.append(char(pending & 0xff));
    }
    if (bits) data.append(char(pending));
    // GIF data travels in sub-blocks of at most 255 bytes, each led by its length in one byte. The
    // zero-length block appended after the loop ends the data, and the semicolon ends the file.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        g.append(char(block.size()));
        g.append(block);
    }
    g.append("\x00;", 2);
    return g;
}

// The error, or none for a capture; calling error() on a capture would be undefined.
std::optional<ImageImportError> failure(const ImageImport::Result& result) {
    // An empty optional is unequal to every error, so a load that unexpectedly succeeds fails the
    // EXPECT_EQ instead of reading an error that isn't there.
    return result ? std::nullopt : std::optional(result.error());
}

// Loose bounds, because JPEG compression shifts the colours slightly.
bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60; }

} // namespace

TEST(ImageImport, SizeLimitsAreCheckedOnTheHeader) {
    // The cases sit on both sides of each bound. A 262'145 × 1 image has few pixels, so only its
    // side can refuse it, while 8'000 × 8'001 has short sides and fails on its 64'008'000 pixels,
    // just above the 64'000'000 that pass.
    const struct {
        quint32 width, height;
        quint16 bitsPerPixel;
        bool oversized;
    } cases[] = {
        {262'144, 1, 1, false},     {262'145, 1, 1, true},  {1, 262'145, 1, true},
        {8'000, 8'000, 1, false},   {8'000, 8'001, 1, true},
        // Refused on the header, before decoding would take a gigabyte.
        {262'145, 1'000, 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "×" << c.height);
        const auto result = ImageImport::load(bmpHeader(c.width, c.height, c.bitsPerPixel));
        // These files hold no pixels, so one that passes the gate may still fail to decode. Only
        // an oversized error would be wrong there.
        if (c.oversized)
            EXPECT_EQ(failure(result), ImageImportError::oversized(c.width, c.height));
        else
            EXPECT_TRUE(result || result.error().kind() != Kind::oversized);
    }
}

// A GIF's decoder allocates its logical screen, whatever size its first frame has.
TEST(ImageImport, GifsAreGatedOnTheirLogicalScreen) {
    // The frame of 26'984 × 1 would pass by itself; the screen has about 263 million pixels. Both
    // sides are below the side limit, so the refusal can come only from the area of the screen.
    const auto huge = ImageImport::load(gif(QSize(26'984, 9'749), QRect(0, 0, 26'984, 1)));
    EXPECT_EQ(failure(huge), ImageImportError::oversized(26'984, 9'749));

    const auto framed = ImageImport::load(gif(QSize(8, 6), QRect(2, 1, 3, 2)));
    ASSERT_TRUE(framed) << int(framed.error().kind());
    // Either size is accepted, as in decode(), which lets the result match the frame or the
    // canvas.
    EXPECT_TRUE((*framed).image()->size() == QSize(8, 6) || (*framed).image()->size() == QSize(3, 2));
    const auto whole = ImageImport::load(gif(QSize(4, 3), QRect(0, 0, 4, 3)));
    ASSERT_TRUE(whole);
    EXPECT_EQ((*whole).image()->size(), QSize(4, 3));
    EXPECT_TRUE(isRed((*whole).image()->pixel(1, 1)));
}

// Data from other programs may not be a vector image: its cost is its drawing, not its size.
TEST(ImageImport, VectorImagesAreRefusedWhenAsked) {
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                           R"(<rect width="20" height="10" fill="red"/></svg>)";
    EXPECT_EQ(failure(ImageImport::load(svg, ImageImport::VectorImages::refused)), ImageImportError::unsupported());
    const auto accepted = ImageImport::load(svg);
    ASSERT_TRUE(accepted);
    EXPECT_EQ((*accepted).image()->size(), QSize(20, 10));
    // The clipboard's data comes from other programs.
    const std::vector<ClipboardItem> clipboard{ClipboardItem(QStringLiteral("image/svg+xml"), svg)};
    // The type starts with "image/", so the item counts as a candidate and its refusal is
    // remembered. Had it been skipped, the error would be noImage.
    EXPECT_EQ(failure(ImageImport::load(clipboard)), ImageImportError::unsupported());
}

TEST(ImageImport, AppliesTheStoredOrientation) {
    const QByteArray jpeg = encoded(markedImage(), "jpeg");
    // The red quarter starts on the left, and red is a point that must lie inside it after the
    // turn: orientation 3 moves it to the right, 6 to the top and 8 to the bottom. Orientation 6
    // runs in both byte orders to cover both ways of reading the tag.
    const struct {
        std::optional<quint16> orientation;
        bool little;
        QSize size;
        QPoint red;
    } cases[] = {
        {std::nullopt, false, {40, 30}, {2, 15}}, {1, false, {40, 30}, {2, 15}},  {3, false, {40, 30}, {37, 15}},
        {6, false, {30, 40}, {15, 2}},            {6, true, {30, 40}, {15, 2}},   {8, false, {30, 40}, {15, 37}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation.value_or(0) << (c.little ? " II" : " MM"));
        const auto result = ImageImport::load(c.orientation ? withOrientation(jpeg, *c.orientation, c.little) : jpeg);
        ASSERT_TRUE(result);
        const QImage& image = *result->image();
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(isRed(image.pixel(c.red)));
        EXPECT_EQ(result->scale(), 1);
        // The PNG made from the capture must have the turned size too, so the orientation has to
        // be in the pixels and not just noted beside them.
        ASSERT_TRUE(result->pngData());
        EXPECT_EQ(QImage::fromData(*result->pngData()).size(), c.size);
    }
}

TEST(ImageImport, OrientationOutsideOneToEightIsInvalid) {
    const QByteArray jpeg = encoded(markedImage(), "jpeg");
    // The nearest values on either side of the range, and the largest a SHORT can hold. The
    // picture itself is intact, so the tag alone causes the error.
    for (const quint16 orientation : {0, 9, 0xffff})
        EXPECT_EQ(failure(ImageImport::load(withOrientation(jpeg, orientation))), ImageImportError::invalid()) << orientation;
}

TEST(ImageImport, OversizedReportsTheOrientedSize) {
    // 65'000 × 1'000 is 65 million pixels, over the limit by area while both sides are allowed.
    // Orientation 8 swaps the sides, and the error must report them swapped.
    const QByteArray wide = claimingSize(encoded(markedImage(), "jpeg"), 65'000, 1'000);
    EXPECT_EQ(failure(ImageImport::load(wide)), ImageImportError::oversized(65'000, 1'000));
    EXPECT_EQ(failure(ImageImport::load(withOrientation(wide, 8))), ImageImportError::oversized(1'000, 65'000));
}

TEST(ImageImport, BrokenBytes) {
    const QByteArray png = encoded(markedImage(), "png");
    const QByteArray jpeg = encoded(noiseImage(), "jpeg");
    // Guarantees that the data spans more than two of the 64 KiB chunks hasEndOfImage() reads. The
    // 100'000-byte trailer below also fills the whole last chunk, so the end marker is found only
    // by stepping back to an earlier one.
    ASSERT_GT(jpeg.size(), 2 * 64 * 1024);
    const struct {
        const char* name;
        QByteArray data;
        std::optional<ImageImportError> error;
    } cases[] = {
        {"empty", QByteArray(), ImageImportError::unsupported()},
        {"text", "plain words, no image", ImageImportError::unsupported()},
        {"png header only", png.left(30), ImageImportError::invalid()},
        {"truncated png", png.left(png.size() / 2), ImageImportError::invalid()},
        {"truncated jpeg", jpeg.left(jpeg.size() * 2 / 3), ImageImportError::invalid()},
        {"jpeg with a trailer", jpeg + QByteArray(100'000, 'x'), std::nullopt},
        {"whole jpeg", jpeg, std::nullopt},
    };
    // The cases without an error all come from noiseImage(), which is why one fixed size serves
    // them. Bytes whose signature is recognised but whose content is cut short are invalid; bytes
    // of no known format, none at all included, are unsupported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ImageImport::load(c.data);
        if (c.error)
            EXPECT_EQ(failure(result), *c.error);
        else
            EXPECT_TRUE(result && result->image()->size() == QSize(400, 300));
    }
}

TEST(ImageImport, SixteenBitImagesComeOutEightBit) {
    QImage deep(20, 10, QImage::Format_RGBA64);
    deep.fill(QColor(255, 0, 0, 128));
    const auto result = ImageImport::load(encoded(deep, "png"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->image()->depth(), 32);
    // Premultiplied storage scales the red by the alpha, to about 128, which isRed() would reject.
    // Converting to ARGB32 restores the full value first.
    EXPECT_TRUE(isRed(result->image()->convertToFormat(QImage::Format_ARGB32).pixel(3, 3)));
}

class ImageImportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(dir.isValid());
        good = write(QStringLiteral("good.png"), encoded(markedImage(), "png"));
        junk = write(QStringLiteral("junk.png"), "not an image at all");
    }

    QString write(const QString& name, const QByteArray& data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // The file is closed when it goes out of scope on return, which flushes the data before a
        // test reads it back.
        return file.fileName();
    }

    // GoogleTest builds a new fixture for each test, so files written by one are not seen by
    // another; the directory is removed with the fixture.
    QTemporaryDir dir;
    QString good, junk;
};

TEST_F(ImageImportFiles, LoadsFilesAndFileURLs) {
    const auto fromPath = ImageImport::load(good);
    ASSERT_TRUE(fromPath);
    EXPECT_EQ(fromPath->image()->size(), QSize(40, 30));
    EXPECT_EQ(fromPath->scale(), 1);
    EXPECT_TRUE(ImageImport::loadURL(QUrl::fromLocalFile(good)));
}

TEST_F(ImageImportFiles, FileFailures) {
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QUrl web(QStringLiteral("https://example.test/image.png"));
    EXPECT_EQ(failure(ImageImport::load(missing)), ImageImportError::unreadableFile(QUrl::fromLocalFile(missing)));
    // A directory exists but is not a file, so it gets the same error as a missing path. Errors
    // for plain paths carry the file URL made from the path.
    EXPECT_EQ(failure(ImageImport::load(dir.path())), ImageImportError::unreadableFile(QUrl::fromLocalFile(dir.path())));
    EXPECT_EQ(failure(ImageImport::loadURL(web)), ImageImportError::unreadableFile(web));
    EXPECT_EQ(failure(ImageImport::load(junk)), ImageImportError::unsupported());
    // A file of no bytes is not "a format Zentrope does not support": it says it is empty.
    const QString empty = write(QStringLiteral("empty.png"), QByteArray());
    EXPECT_EQ(failure(ImageImport::load(empty)), ImageImportError::emptyFile());
    EXPECT_EQ(ImageImportError::emptyFile().message(), QStringLiteral("That file is empty: it holds no image."));
}

// Choosing a file offers only what can be opened: HEIC only where a reader for it is installed.
TEST(ImageImport, FilePatternsOfferOnlyFormatsThatHaveAReader) {
    const QStringList patterns = ImageImport::filePatterns();
    // TIFF, WebP and SVG are read by Qt plug-ins, so this test needs them installed where it runs.
    for (const char* always : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.tiff", "*.webp", "*.svg"})
        EXPECT_TRUE(patterns.contains(QLatin1String(always))) << always;
    const bool heicReadable = QImageReader::supportedImageFormats().contains("heic");
    EXPECT_EQ(patterns.contains(QStringLiteral("*.heic")), heicReadable);
}

TEST_F(ImageImportFiles, ClipboardCandidatesInOrder) {
    // 60 bytes keep the signature and the whole header, 33 bytes together, but not the pixels: the
    // format and size are readable and the decoding fails.
    const QByteArray brokenPng = encoded(markedImage(), "png").left(60);
    // Turned to 30 × 40 so that the size of the result tells the TIFF from good.png, which is 40 ×
    // 30.
    const QByteArray tiff = encoded(markedImage().transformed(QTransform().rotate(90)), "tiff");
    // Lines end in CR LF, as text/uri-list prescribes; fileURLs() splits at the LF and trims the
    // CR.
    const auto uris = [](const QStringList& urls) { return urls.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"; };
    const QString missing = dir.filePath(QStringLiteral("missing.png"));

    ClipboardItem textOnly(ClipboardType::plainText, "words");
    ClipboardItem brokenThenTiff(ClipboardType::png, brokenPng);
    brokenThenTiff.set(ClipboardType::tiff, tiff);
    ClipboardItem brokenWithFile(ClipboardType::png, brokenPng);
    // The good file comes last, so the import has to get past the broken PNG, the missing file and
    // the comment line to reach it.
    brokenWithFile.set(ClipboardType::uriList, uris({QUrl::fromLocalFile(missing).toString(),
                                                     "# comment", QUrl::fromLocalFile(good).toString()}));
    ClipboardItem brokenWithMissingFile(ClipboardType::png, brokenPng);
    brokenWithMissingFile.set(ClipboardType::uriList, uris({QUrl::fromLocalFile(missing).toString()}));
    const ClipboardItem missingFileOnly(ClipboardType::uriList, uris({QUrl::fromLocalFile(missing).toString()}));
    // Unlike in loadURL(), a web address in a list is dropped before any loading. It leaves no
    // failure behind, so the result is noImage.
    const ClipboardItem webOnly(ClipboardType::uriList, uris({"https://example.test/a.png"}));
    const ClipboardItem emptyImage(ClipboardType::png, QByteArray());

    // Each case sets either size or error, and the loop relies on that when it dereferences them.
    // In "image data before files" the missing file is in the first item, yet the PNG's error
    // wins, because the image data of all items is tried before any file.
    const struct {
        const char* name;
        std::vector<ClipboardItem> items;
        std::optional<QSize> size;
        std::optional<ImageImportError> error;
    } cases[] = {
        {"empty", {}, std::nullopt, ImageImportError::noImage()},
        {"text only", {textOnly}, std::nullopt, ImageImportError::noImage()},
        {"web URL only", {webOnly}, std::nullopt, ImageImportError::noImage()},
        {"broken PNG, good TIFF", {textOnly, brokenThenTiff}, QSize(30, 40), std::nullopt},
        {"broken PNG, then a file", {brokenWithFile}, QSize(40, 30), std::nullopt},
        {"image data before files", {missingFileOnly, brokenWithMissingFile}, std::nullopt, ImageImportError::invalid()},
        {"missing file only", {missingFileOnly}, std::nullopt,
         ImageImportError::unreadableFile(QUrl::fromLocalFile(missing))},
        {"empty image data", {emptyImage}, std::nullopt, ImageImportError::invalid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryClipboard clipboard;
        clipboard.writeItems(c.items);
        const auto result = ImageImport::load(clipboard);
        if (c.size) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->image()->size(), *c.size);
        } else {
            EXPECT_EQ(failure(result), *c.error);
        }
    }
}

TEST(ImageImportError, Messages) {
    // The oversized case also fixes the grouping of digits and the order of width before height.
    // Expected texts are read as UTF-8 because of the multiplication sign.
    const struct {
        ImageImportError error;
        const char* message;
    } cases[] = {
        {ImageImportError::unreadableFile(QUrl::fromLocalFile("/tmp/a.png")), "Zentrope could not read that image file."},
        {ImageImportError::oversized(3'000, 90'000), "That image is too large to open (3,000×90,000 pixels)."},
        {ImageImportError::noImage(), "The clipboard does not contain an image."},
        {ImageImportError::unsupported(), "Zentrope does not support that image format."},
        {ImageImportError::invalid(), "Zentrope could not decode that image."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), QString::fromUtf8(c.message));
}

TEST(ImageImportError, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(ImageImportError::oversized(1, 2), ImageImportError::oversized(1, 2));
    EXPECT_NE(ImageImportError::oversized(1, 2), ImageImportError::oversized(2, 1));
    EXPECT_NE(ImageImportError::unreadableFile(QUrl("file:///a")), ImageImportError::unreadableFile(QUrl("file:///b")));
    // Both have an empty payload, so only the kind can tell them apart.
    EXPECT_NE(ImageImportError::invalid(), ImageImportError::unsupported());
}

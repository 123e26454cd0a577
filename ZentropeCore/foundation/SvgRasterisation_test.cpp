/*
 * Checks that an SVG drawing is either rasterised correctly or refused with the expected error
 * once it passes a bound. Small generators build the hostile inputs in memory: nested <use>
 * elements, stacked full-canvas fills and gzip-packed data. These feed first the element counter
 * alone, then the whole rasteriser with its size gate and time limit, and last a file on disk
 * opened through the general image loader. The cases sit in tables, so a new bound usually needs
 * only a new row.
 */
#include "SvgRasterisation.h"

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

// Ends inside the open <svg> tag, so whatever is appended must supply any further attributes and
// the closing ">". Both namespaces are declared because the cases use plain href as well as
// xlink:href.
const QByteArray header = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )";

// Each level draws the one below ten times: eight levels are a hundred million rectangles.
QByteArray useBomb(int levels) {
    // The rectangle is level 0, which the first group refers to; everything in <defs> is drawn
    // only through a <use>.
    QByteArray svg = header + R"(width="100" height="100"><defs><rect id="l0" width="1" height="1"/>)";
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i) svg += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        svg += "</g>";
    }
    // This one <use> outside <defs> sets off the whole expansion. For 3 levels the groups expand
    // to 21, 221 and 2221 elements; with svg, defs, rect, this <use> and the top group again, that
    // is 3 + 2463 + 1 + 2221 = 4688.
    return svg + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/></svg>";
}

// Few elements but many pixels: 3000 fills of a 1500-pixel square stay far below the element limit
// yet paint 6.75 billion pixels, so only the time limit can stop them. Colours start at 0x100000
// to keep six hex digits, and each differs from the last.
QByteArray fills(int count, int side) {
    QByteArray svg = header + "width=\"" + QByteArray::number(side) + "\" height=\"" + QByteArray::number(side) + "\">";
    for (int i = 0; i < count; ++i) svg += "<rect width=\"100%\" height=\"100%\" fill=\"#" + QByteArray::number(0x100000 + i, 16) + "\"/>";
    return svg + "</svg>";
}

QByteArray gzipped(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer, as .svgz has,
    // instead of its own wrapper.
    EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case, so the single deflate call below can finish the stream without a
    // loop.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case; unused zero bytes must not trail the gzip stream.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// No error from the gate means the size is accepted.
std::optional<ImageImportError> noGate(QSize) { return std::nullopt; }

} // namespace

TEST(SvgRasterisation, CountsElementsWithEveryUseExpanded) {
    const struct {
        const char* name;
        QByteArray svg;
        std::optional<qint64> count;
    } cases[] = {
        {"plain", header + R"(width="4" height="4"><rect width="4" height="4"/></svg>)", 2},
        {"use of a group", header + R"(><g id="g"><rect/><rect/></g><use href="#g"/><use xlink:href="#g"/></svg>)", 12},
        {"use of nothing", header + R"(><use href="#none"/></svg>)", 2},
        {"a use inside what it draws", header + R"(><g id="a"><use href="#a"/></g></svg>)", std::nullopt},
        {"two uses drawing each other", header + R"(><use id="a" href="#b"/><use id="b" href="#a"/></svg>)", std::nullopt},
        {"not well-formed", header + R"(><rect></svg>)", std::nullopt},
        {"a thousand-fold bomb", useBomb(3), 4688},
        {"a hundred-million-fold bomb", useBomb(8), SvgRasterisation::maximumElements + 1},
        {"nesting past the limit", QByteArray(header + ">") + QByteArray("<g>").repeated(300) + QByteArray("</g>").repeated(300) + "</svg>",
         SvgRasterisation::maximumElements + 1},
    };
    for (const auto& c : cases) EXPECT_EQ(SvgRasterisation::expandedElementCount(c.svg), c.count) << c.name;
}

// A small file once took most of a minute to draw; every bound answers quickly instead.
TEST(SvgRasterisation, DrawsWithinItsBoundsOrRefuses) {
    const QByteArray plain = header + R"(width="30" height="20"><rect x="10" width="20" height="20" fill="#00ff00"/></svg>)";
    // The comment is 8 bytes long, so the repeats fill the byte limit exactly and the drawing
    // after them passes it, while the packed data stays small.
    const QByteArray bomb = gzipped(QByteArray("<!-- -->").repeated(SvgRasterisation::maximumDocumentBytes / 8) + plain);
    const struct {
        const char* name;
        QByteArray data;
        std::optional<ImageImportError> failure;
        std::chrono::milliseconds limit = SvgRasterisation::timeLimit;
    } cases[] = {
        {"plain", plain, std::nullopt},
        {"packed", gzipped(plain), std::nullopt},
        {"packed, cut short", gzipped(plain).left(30), ImageImportError::invalid()},
        {"packed past the byte limit", bomb, ImageImportError::tooComplex()},
        {"a use bomb", useBomb(8), ImageImportError::tooComplex()},
        {"past the element limit", header + ">" + QByteArray("<g/>").repeated(SvgRasterisation::maximumElements) + "</svg>",
         ImageImportError::tooComplex()},
        {"fills past the time limit", fills(3000, 1500), ImageImportError::tooComplex(), std::chrono::milliseconds(1)},
        {"not a drawing", "<html/>", ImageImportError::invalid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = SvgRasterisation::rasterise(c.data, noGate, c.limit);
        if (c.failure) {
            // Stops here if an image came back, since error() may be read only when there is none.
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), *c.failure);
            continue;
        }
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), QSize(30, 20));
        // The rectangle starts at x = 10, so this point stays transparent while (25, 15) lies
        // inside it.
        EXPECT_EQ(image->pixelColor(5, 5).alpha(), 0);
        EXPECT_EQ(image->pixelColor(25, 15), QColor(0, 255, 0));
    }
    // The size gate sees the drawing's size before any pixel is drawn.
    QSize seen;
    const auto refused = SvgRasterisation::rasterise(plain, [&](QSize size) {
        seen = size;
        return std::optional(ImageImportError::oversized(size.width(), size.height()));
    });
    EXPECT_EQ(seen, QSize(30, 20));
    EXPECT_EQ(refused.error(), ImageImportError::oversized(30, 20));
}

// Open Image…, a drag and an agent's path all read files: the bounds hold there.
TEST(SvgRasterisation, AFileIsDrawnWithinTheBounds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.svg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(useBomb(8));
    // Closing flushes the buffered bytes, so the loader, which opens the path itself, reads the
    // whole drawing.
    file.close();
    const auto loaded = ImageImport::load(path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), ImageImportError::tooComplex());
    EXPECT_EQ(loaded.error().message(), "That drawing is too complex to open.");
}

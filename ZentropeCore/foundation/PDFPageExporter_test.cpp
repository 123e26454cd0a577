/*
 * Pins down where images are cut into pages and what the finished PDF contains. Most cases draw a
 * texture of varying rows and then even out chosen ones, so each expected cut can be worked out by
 * hand. The PDF is not rendered: page counts and page sizes are read from its raw bytes with
 * regular expressions.
 */
#include "PDFPageExporter.h"

#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

#include <vector>

namespace zentrope {
namespace {

using PDFPageExporter::RowRange;

// Every row varies along its width, so no row is uniform unless a test makes it so.
QImage textureImage(int width, int height, QImage::Format format = QImage::Format_RGBA8888_Premultiplied) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red holds the low byte of x and blue the high byte, so column 256, where red is back
            // at 0, still differs from column 0. With alpha at 255 the premultiplied values equal
            // the plain ones.
            const uchar pixel[4] = {uchar(x), uchar(y), uchar(x >> 8), 255};
            std::memcpy(line + x, pixel, 4);
        }
    }
    return image.convertToFormat(format);
}

void makeUniform(QImage& image, int row) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, row, qRgb(250, 250, 250));
}

// Returns the sizes in the order they stand in the file. Latin-1 turns each byte into one
// character, so the binary parts of the PDF cannot break the conversion.
std::vector<QSizeF> mediaBoxes(const QByteArray& pdf) {
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    std::vector<QSizeF> sizes;
    for (const auto& match : box.globalMatch(QString::fromLatin1(pdf))) {
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

qsizetype pageCount(const QByteArray& pdf) {
    // The match must end right after Page, so the page tree's /Type /Pages entry is not counted as
    // a page.
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page\b(?!s))"));
    qsizetype count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next()) ++count;
    return count;
}

TEST(PDFPageExporter, PageHeight) {
    // 3 × 1.414 = 4.242 rounds to 4, and a width of 0 is raised to the minimum height of 1.
    const std::pair<int, int> cases[] = {{1000, 1414}, {1, 1}, {0, 1}, {3, 4}, {500, 707}};
    for (const auto& [width, height] : cases) EXPECT_EQ(PDFPageExporter::pageHeight(width), height) << width;
}

TEST(PDFPageExporter, PageRowsAroundUniformRows) {
    struct Case {
        const char* name;
        int height;
        std::vector<int> uniformRows;
        std::vector<RowRange> pages;
    };
    // At width 1000 a page is 1414 rows and the search covers its last 212 (0.15 × 1414, cut to a
    // whole number), so the first window is rows 1202 to 1413. With row 1350 uniform, the cut
    // falls below it at 1351, and the next nominal end is 1351 + 1414 = 2765. The 235 rows left
    // then fit on the last page.
    const Case cases[] = {
        {"fits one page", 1414, {}, {{0, 1414}}},
        {"one row over", 1415, {}, {{0, 1414}, {1414, 1415}}},
        {"nearest uniform row to the page end wins", 3000, {1300, 1350},
         {{0, 1351}, {1351, 2765}, {2765, 3000}}},
        {"uniform last row of the window cuts at the nominal end", 3000, {1413}, {{0, 1414}, {1414, 2828}, {2828, 3000}}},
        {"uniform row above the window is ignored", 3000, {1201}, {{0, 1414}, {1414, 2828}, {2828, 3000}}},
        {"top row of the window is searched", 3000, {1202}, {{0, 1203}, {1203, 2617}, {2617, 3000}}},
    };
    for (const Case& c : cases) {
        QImage image = textureImage(1000, c.height);
        for (int row : c.uniformRows) makeUniform(image, row);
        EXPECT_EQ(PDFPageExporter::pageRows(image), c.pages) << c.name;
    }
}

TEST(PDFPageExporter, OneUnitInOnePixelBreaksUniformity) {
    QImage image = textureImage(1000, 3000);
    makeUniform(image, 1350);
    // A difference of one in red, in the very last column, must be enough: the row no longer
    // counts and the cut falls back to 1414.
    image.setPixel(999, 1350, qRgb(251, 250, 250));
    EXPECT_EQ(PDFPageExporter::pageRows(image).front(), (RowRange{0, 1414}));
}

TEST(PDFPageExporter, UniformRowsFoundInEveryPixelLayout) {
    // The first format is compared in place; the other three take the path that converts the
    // window's rows first.
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888, QImage::Format_ARGB32,
                                  QImage::Format_Grayscale16}) {
        QImage image = textureImage(1000, 3000);
        makeUniform(image, 1350);
        EXPECT_EQ(PDFPageExporter::pageRows(image.convertToFormat(format)).front(), (RowRange{0, 1351})) << format;
    }
    // Pixels compare as premultiplied RGBA: clear pixels of any colour are equal.
    QImage clear(4, 1, QImage::Format_ARGB32);
    // The reds are 0, 60, 120 and 180, but with alpha 0 they all premultiply to 0. Row 0 is
    // therefore uniform and the break lies below it, at 1.
    for (int x = 0; x < 4; ++x) clear.setPixel(x, 0, qRgba(x * 60, 10, 10, 0));
    EXPECT_EQ(PDFPageExporter::blankRowBreak(clear, {0, 1}), 1);
}

TEST(PDFPageExporter, OnePixelWideImageHasOnePagePerRow) {
    // A page is one row high here and its search depth, 0.15, is cut to 0. The window is empty, so
    // each cut falls at the nominal end.
    const std::vector<RowRange> pages = PDFPageExporter::pageRows(textureImage(1, 4));
    EXPECT_EQ(pages, (std::vector<RowRange>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
}

TEST(PDFPageExporter, BlankRowBreakRejectsWindowsOutsideTheImage) {
    QImage image = textureImage(10, 20);
    makeUniform(image, 5);
    // The upper bound is exclusive, so a window ending at the image height is still valid.
    EXPECT_EQ(PDFPageExporter::blankRowBreak(image, {0, 20}), 6);
    // In turn: an empty window, one that starts above the image, one that ends below it, and one
    // with its bounds reversed.
    for (RowRange rows : {RowRange{5, 5}, RowRange{-1, 6}, RowRange{5, 21}, RowRange{6, 5}}) {
        EXPECT_FALSE(PDFPageExporter::blankRowBreak(image, rows)) << rows.lower << ".." << rows.upper;
    }
}

TEST(PDFPageExporter, PagesAreSizedInPointsByTheScale) {
    struct Case {
        QSize pixels;
        double scale;
        std::vector<QSizeF> pages;
    };
    // A scale of 0.5 is raised to 1, so that page keeps its 200 × 100 size. For 3000 rows, two
    // pages of 1414 leave 172 for the last, which scale 2 halves to 86.
    const Case cases[] = {
        {{200, 100}, 2, {{100, 50}}},
        {{200, 100}, 0.5, {{200, 100}}},
        {{1000, 3000}, 1, {{1000, 1414}, {1000, 1414}, {1000, 172}}},
        {{1000, 3000}, 2, {{500, 707}, {500, 707}, {500, 86}}},
        // The writer keeps whole points; a side never shrinks to nothing.
        {{1, 1}, 3, {{1, 1}}},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> pdf =
            PDFPageExporter::data(textureImage(c.pixels.width(), c.pixels.height()), c.scale);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pageCount(*pdf), static_cast<qsizetype>(c.pages.size())) << c.pixels.height() << "@" << c.scale;
        EXPECT_EQ(mediaBoxes(*pdf), c.pages) << c.pixels.height() << "@" << c.scale;
    }
}

TEST(PDFPageExporter, CreatorIsZentrope) {
    // The creator is expected as a PDF text string in big-endian UTF-16: the byte order mark FE
    // FF, then a zero byte before each ASCII letter.
    QByteArray utf16 = "\xfe\xff";
    for (char c : QByteArrayView("Zentrope")) utf16.append('\0').append(c);
    EXPECT_TRUE(PDFPageExporter::data(textureImage(2, 2), 1)->contains("/Creator (" + utf16 + ")"));
}

TEST(PDFPageExporter, ImageWithoutPixelsHasNoPDF) {
    EXPECT_TRUE(PDFPageExporter::pageRows(QImage()).empty());
    // With no page ranges, data() returns none before it sets up a writer.
    EXPECT_FALSE(PDFPageExporter::data(QImage(), 1));
}

} // namespace
} // namespace zentrope

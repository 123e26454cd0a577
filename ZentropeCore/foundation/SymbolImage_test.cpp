#include "SymbolImage.h"

#include <QIcon>
#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace zentrope;

TEST(SymbolImage, DrawsOnlyInTheTint) {
    for (const char* name : {"info.circle", "doc.on.doc", "camera.viewfinder"}) {
        const auto symbol = SymbolImage::named(QString::fromLatin1(name), QStringLiteral("Label"));
        ASSERT_TRUE(symbol) << name;
        const QColor tint(30, 160, 90);
        const QImage image = symbol->pixmap(14, tint, 2).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(34, 34)) << name; // 14 points of ink in a 24/20 canvas, at 2x
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 255) continue;
                ++inked;
                EXPECT_EQ(pixel.rgb(), tint.rgb()) << name << " at " << x << "," << y;
            }
        // Stroked drawings must render their strokes, not only fills.
        EXPECT_GT(inked, 40) << name;
    }
}

TEST(SymbolImage, UnknownOrUnsafeNamesGiveNone) {
    for (const char* name : {"no.such.symbol", "../symbols/info.circle", "info.circle.svg/..", ""})
        EXPECT_FALSE(SymbolImage::named(QString::fromLatin1(name))) << name;
}

// The icon draws when asked, at the ratio asked, in the tint; a disabled item's look differs, and
// a name without a drawing draws nothing.
TEST(SymbolImage, IconsDrawAtTheRatioAndModeAsked) {
    const QColor tint(30, 160, 90);
    const QIcon icon = SymbolImage::icon(QStringLiteral("camera.viewfinder"), 16, tint);
    struct Case {
        qreal ratio;
        QSize pixels;
    };
    for (const Case& c : {Case{1, QSize(16, 16)}, Case{2, QSize(32, 32)}}) {
        const QImage image = icon.pixmap(QSize(16, 16), c.ratio).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), c.pixels) << c.ratio;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() >= 128) {
                    ++inked;
                    // Scaled down to the size asked, thin strokes partly covered: within
                    // rounding of the tint.
                    EXPECT_LE(std::abs(pixel.red() - tint.red()) + std::abs(pixel.green() - tint.green()) +
                                  std::abs(pixel.blue() - tint.blue()), 6)
                        << c.ratio << " at " << x << "," << y;
                }
        EXPECT_GT(inked, 10) << c.ratio;
    }
    EXPECT_NE(icon.pixmap(QSize(16, 16), 1, QIcon::Disabled).toImage(), icon.pixmap(QSize(16, 16), 1).toImage());
    EXPECT_TRUE(SymbolImage::icon(QStringLiteral("no.such.symbol"), 16, tint).pixmap(QSize(16, 16)).isNull());
}

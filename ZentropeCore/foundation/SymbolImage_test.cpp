#include "SymbolImage.h"

#include <QImage>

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

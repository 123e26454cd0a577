/*
 * Checks sample() on small painted images. flat() and inked() make them and expectNear() compares
 * the result within a tolerance. In a flat image ink and background are equal, so the black or
 * white fallback answers; a bar or a single odd pixel gives enough contrast for the ink itself to
 * be returned.
 */
#include "TranslationTextColour.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace zentrope;

namespace {

QImage flat(QColor colour, QSize size = {40, 20})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A region with a bar of ink covering `share` of its rows (top-left based rows).
QImage inked(QColor background, QColor ink, double share)
{
    // The bar has to stay under half of the rows, or it would become the median and count as
    // background. It also has to cover more than 5 % for the ink to be pure: a share of 0.1 paints
    // 4 rows, 200 of 2000 pixels, and the ink takes 100.
    QImage image = flat(background, {50, 40});
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 50, int(40 * share)), ink);
    return image;
}

void expectNear(const EditorColor& actual, const EditorColor& expected, const char* what)
{
    // 0.02 is about five steps of an 8-bit channel, room for rounding in the conversions; alpha is
    // compared exactly.
    EXPECT_NEAR(actual.red, expected.red, 0.02) << what;
    EXPECT_NEAR(actual.green, expected.green, 0.02) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 0.02) << what;
    EXPECT_EQ(actual.alpha, 1) << what;
}

} // namespace

TEST(TranslationTextColour, InkBackgroundAndFallbacks)
{
    // Its luminance is about 0.09, well under the 0.5 at which the fallback changes from white to
    // black.
    const QColor darkBlue(10, 20, 90);
    struct Case {
        const char* what;
        QImage image;
        Rect rect;
        EditorColor expected;
    };
    const Case cases[] = {
        {"flat white gives black", flat(Qt::white), Rect(0, 0, 40, 20), EditorColor::black()},
        {"flat light grey gives black", flat(QColor(200, 200, 200)), Rect(0, 0, 40, 20), EditorColor::black()},
        {"flat dark blue gives white", flat(darkBlue), Rect(0, 0, 40, 20), EditorColor::white()},
        {"black text on white", inked(Qt::white, Qt::black, 0.2), Rect(0, 0, 50, 40), EditorColor::black()},
        {"white text on dark blue", inked(darkBlue, Qt::white, 0.3), Rect(0, 0, 50, 40), EditorColor::white()},
        {"red text on white", inked(Qt::white, QColor(200, 0, 0), 0.1), Rect(0, 0, 50, 40), {200 / 255.0, 0, 0, 1}},
        {"outside the image", flat(Qt::white), Rect(100, 100, 10, 10), EditorColor::black()},
        {"less than a pixel", flat(Qt::white), Rect(5, 5, 0.4, 10), EditorColor::black()},
        {"fully transparent reads as black", flat(Qt::transparent), Rect(0, 0, 40, 20), EditorColor::white()},
        {"negative size is standardised", flat(darkBlue), Rect(40, 20, -40, -20), EditorColor::white()},
    };
    for (const auto& c : cases) expectNear(TranslationTextColour::sample(c.image, c.rect), c.expected, c.what);
}

TEST(TranslationTextColour, RegionIsCountedFromTheBottom)
{
    // Top half black, bottom half white: the bottom-left origin reads the white half at y 0…10.
    QImage image = flat(Qt::white, {20, 20});
    // The temporary painter ends with this statement, so painting is finished before the image is
    // sampled.
    QPainter(&image).fillRect(QRect(0, 0, 20, 10), Qt::black);
    // Each half is flat and gives its opposite: black here shows that the white half was read.
    expectNear(TranslationTextColour::sample(image, Rect(0, 0, 20, 10)), EditorColor::black(), "white half");
    expectNear(TranslationTextColour::sample(image, Rect(0, 10, 20, 10)), EditorColor::white(), "black half");
    // A region under 40 pixels takes its single farthest pixel as ink.
    QImage small = flat(Qt::white, {6, 6});
    // 36 pixels give an ink of one pixel, so the blue comes back unmixed; averaged with one white
    // neighbour it would be about (0.5, 0.5, 1).
    small.setPixelColor(2, 2, QColor(0, 0, 255));
    expectNear(TranslationTextColour::sample(small, Rect(0, 0, 6, 6)), {0, 0, 1, 1}, "one blue pixel");
}

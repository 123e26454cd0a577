#include "EditorImageRenderer.h"

#include "RenderingTestImages.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::near;
using testing::pixelAt;
using A = EditorAnnotation;

constexpr int kWidth = 200, kHeight = 120;
const Bytes kGrey{128, 128, 128, 255};
const Bytes kRed{255, 0, 0, 255};
const Bytes kBlue{0, 0, 255, 255};
const EditorColor kRedColour{1, 0, 0, 1};

// Flat grey, so that white bubbles, black redactions and dimming all show.
ImageRef greyImage() { return makeImageRef(testing::solidBitmap(kWidth, kHeight, QColor(128, 128, 128))); }

EditorImageRenderer rendererFor(ImageRef image, RedactionStyle style = RedactionStyle::opaque) {
    return EditorImageRenderer{std::move(image), EditorColor{0, 0, 1, 1}, style};
}

ImageRef renderAll(const EditorImageRenderer& renderer, const std::vector<EditorAnnotation>& annotations) {
    return renderer.renderedImage(annotations, Rect(0, 0, renderer.image->width(), renderer.image->height()));
}

int countPixels(const ImageRef& image, const Rect& area, const std::function<bool(const Bytes&)>& test) {
    int count = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) count += test(pixelAt(image, x, y)) ? 1 : 0;
    return count;
}

TEST(EditorImageRendererTest, EachKindDrawsAtItsPlace) {
    struct Probe {
        int x, y;
        Bytes expected;
        int tolerance = 2;
    };
    struct Case {
        const char* name;
        EditorAnnotation annotation;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"rectangle", A::Rectangle{Rect(80, 60, -60, -40), kRedColour, 4}, // negative size is standardised
         {{20, 40, kRed}, {79, 30, kRed}, {50, 40, kGrey}, {50, 66, kGrey}}},
        {"ellipse", A::Ellipse{Rect(20, 20, 60, 40), kRedColour, 4},
         {{50, 20, kRed}, {20, 40, kRed}, {50, 40, kGrey}, {21, 21, kGrey}}},
        {"arrow", A::Arrow{{20, 20}, {120, 20}, kRedColour, 4},
         {{60, 20, kRed}, {112, 23, kRed}, {112, 17, kRed}, {60, 26, kGrey}, {126, 20, kGrey}}},
        {"line", A::Line{{20, 60}, {120, 60}, kRedColour, 4}, {{70, 60, kRed}, {119, 61, kRed}, {70, 66, kGrey}}},
        {"freehand", A::Freehand{{{20, 90}, {60, 90}, {60, 110}}, kRedColour, 4},
         {{40, 90, kRed}, {60, 100, kRed}, {40, 100, kGrey}}},
        {"empty freehand", A::Freehand{{}, kRedColour, 4}, {{0, 0, kGrey}, {100, 60, kGrey}}},
        {"highlight", A::Highlight{Rect(20, 20, 60, 40), EditorColor{1, 1, 0, 1}},
         // multiply at alpha 0.42 over grey: blue keeps 0.58 of the grey.
         {{50, 40, {128, 128, 74, 255}}, {19, 40, kGrey}}},
        {"redact", A::Redact{Rect(20, 20, 60, 40)}, {{20, 20, {0, 0, 0, 255}, 0}, {79, 59, {0, 0, 0, 255}, 0}, {80, 40, kGrey, 0}}},
        {"ruler", A::makeRuler(EditorRulerOrientation::horizontal, {20, 30}, {120, 35}, std::nullopt, kRedColour),
         // Line along y = 30 (the end is locked to the axis), ticks 6 each side at both ends.
         {{70, 30, kRed}, {20, 35, kRed}, {120, 25, kRed}, {70, 36, kGrey}}},
    };
    const EditorImageRenderer renderer = rendererFor(greyImage());
    for (const Case& c : cases) {
        const ImageRef out = renderAll(renderer, {c.annotation});
        ASSERT_TRUE(out) << c.name;
        ASSERT_EQ(out->size(), QSize(kWidth, kHeight)) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(pixelAt(out, p.x, p.y), p.expected, p.tolerance))
                << c.name << " at " << p.x << "," << p.y << ": " << ::testing::PrintToString(pixelAt(out, p.x, p.y));
    }
}

TEST(EditorImageRendererTest, TextStepAndRulerLabelsCarryTheirText) {
    const EditorImageRenderer renderer = rendererFor(greyImage());
    const auto isWhite = [](const Bytes& p) { return near(p, {255, 255, 255, 255}, 2); };
    const auto isRed = [](const Bytes& p) { return p[0] > 200 && p[1] < 60; };

    // A bubble: white body with text in the colour; an empty value leaves the same white bubble
    // (sized for the placeholder) without text.
    const Rect textBox(40, 40, 96, 36);
    const ImageRef bubble = renderAll(renderer, {A::Text{QStringLiteral("Hi"), {30, 10}, {40, 40}, kRedColour, 28}});
    const ImageRef empty = renderAll(renderer, {A::Text{QString(), {30, 10}, {40, 40}, kRedColour, 28}});
    ASSERT_TRUE(bubble && empty);
    EXPECT_TRUE(isWhite(pixelAt(bubble, 130, 70)));
    EXPECT_GT(countPixels(bubble, textBox, isRed), 20);
    EXPECT_EQ(countPixels(empty, textBox, isRed), 0);
    EXPECT_TRUE(isWhite(pixelAt(empty, 130, 70)));
    EXPECT_GT(countPixels(bubble, Rect(27, 8, 6, 6), isRed), 0) << "the pointer reaches the anchor";

    // A step: a disc in the colour with a white number.
    const ImageRef step = renderAll(renderer, {A::Step{12, {100, 60}, 40, kRedColour}});
    ASSERT_TRUE(step);
    EXPECT_TRUE(isRed(pixelAt(step, 100, 44)));
    EXPECT_GT(countPixels(step, Rect(88, 50, 24, 20), isWhite), 15);

    // A ruler label: a white box with "100 px" in the colour.
    const EditorAnnotation ruler =
        A::makeRuler(EditorRulerOrientation::horizontal, {20, 30}, {120, 30}, std::nullopt, kRedColour);
    const ImageRef measured = renderAll(renderer, {ruler});
    ASSERT_TRUE(measured);
    const Rect label = ruler.rulerGeometry()->labelRect;
    EXPECT_GT(pixelAt(measured, int(label.minX()) + 2, int(label.midY()))[1], 240); // white at 0.94
    EXPECT_GT(countPixels(measured, label.insetBy(4, 3), isRed), 20);
}

TEST(EditorImageRendererTest, OutputKeepsTheBottomLeftOrigin) {
    // A red block in the image's top-left corner and a rectangle annotation at the bottom left:
    // in the bitmap the block is in the first rows and the rectangle in the last.
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int y) {
        return (x < 20 && y >= kHeight - 20) ? QColor(Qt::red) : QColor(128, 128, 128);
    }));
    const ImageRef out = renderAll(rendererFor(image), {A::Rectangle{Rect(4, 4, 30, 30), EditorColor{0, 1, 0, 1}, 4}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelColor(5, 5), QColor(Qt::red));                    // top row of the bitmap
    EXPECT_EQ(out->pixelColor(15, kHeight - 1 - 15), QColor(128, 128, 128)); // near the bottom: not red
    EXPECT_EQ(out->pixelColor(4, kHeight - 1 - 20), QColor(Qt::green));   // the rectangle's left side
    EXPECT_EQ(out->pixelColor(4, 20), QColor(128, 128, 128));
}

TEST(EditorImageRendererTest, OutputBoundsCropAndExtendWithTheExtensionColour) {
    const EditorImageRenderer renderer = rendererFor(greyImage());
    // Reaching 10 past the left and 20 past the top.
    const ImageRef extended = renderer.renderedImage({}, Rect(-10, 0, 210, 140));
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->size(), QSize(210, 140));
    EXPECT_EQ(pixelAt(extended, 5, 50), kBlue);
    EXPECT_EQ(pixelAt(extended, 100, 130), kBlue);
    EXPECT_EQ(pixelAt(extended, 10, 0), kGrey);
    EXPECT_EQ(pixelAt(extended, 209, 119), kGrey);

    // Part of the image only, at a fractional size rounded up.
    const ImageRef part = renderer.renderedImage({}, Rect(50, 50, 20.5, 10));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), QSize(21, 10));
    EXPECT_EQ(pixelAt(part, 0, 0), kGrey);

    // Bounds that miss the image: all extension, with the marks still drawn.
    const ImageRef apart = renderer.renderedImage({A::Line{{300, 10}, {390, 10}, kRedColour, 4}}, Rect(300, 0, 100, 20));
    ASSERT_TRUE(apart);
    EXPECT_EQ(pixelAt(apart, 50, 18), kBlue);
    EXPECT_EQ(pixelAt(apart, 50, 10), kRed);
}

TEST(EditorImageRendererTest, SpotlightDimsTheImageButNotTheExtension) {
    const EditorImageRenderer renderer = rendererFor(greyImage());
    const Rect bounds(0, 0, 220, 120); // 20 pixels of extension on the right
    const ImageRef lit = renderer.renderedImage({A::Spotlight{Rect(50, 40, 60, 40)}}, bounds);
    ASSERT_TRUE(lit);
    EXPECT_EQ(pixelAt(lit, 80, 60), kGrey);                       // inside the spotlight
    EXPECT_TRUE(near(pixelAt(lit, 10, 10), {58, 58, 58, 255}, 1)); // 128 × 0.45
    EXPECT_EQ(pixelAt(lit, 210, 60), kBlue);                      // extension never dims
    EXPECT_GT(pixelAt(lit, 50, 60)[0], 160);                      // white outline on the edge

    // Wholly outside the image: the image is dimmed with no hole and no outline.
    const ImageRef outside = renderer.renderedImage({A::Spotlight{Rect(205, 10, 10, 10)}}, bounds);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(near(pixelAt(outside, 80, 60), {58, 58, 58, 255}, 1));
    EXPECT_EQ(pixelAt(outside, 205, 10), kBlue);
}

TEST(EditorImageRendererTest, RedactionAndEraseReachingPastTheImage) {
    // A black blob on grey; a red line under both marks shows what each does outside the image.
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int y) {
        return (x >= 160 && y >= 40 && y < 60) ? QColor(Qt::black) : QColor(128, 128, 128);
    }));
    const EditorImageRenderer renderer = rendererFor(image);
    const Rect bounds(0, 0, 240, 120);
    const A line = A::Line{{150, 30}, {240, 30}, kRedColour, 6};
    const ImageRef redacted = renderer.renderedImage({line, A::Redact{Rect(150, 20, 80, 20)}}, bounds);
    const ImageRef erased = renderer.renderedImage({line, A::Erase{Rect(150, 20, 80, 50)}}, bounds);
    ASSERT_TRUE(redacted && erased);
    EXPECT_EQ(pixelAt(redacted, 170, 30), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(redacted, 220, 30), kBlue); // the extension colour covers the line
    EXPECT_TRUE(near(pixelAt(erased, 170, 50), kGrey, 1)); // the blob is gone
    EXPECT_EQ(pixelAt(erased, 170, 30), kGrey);            // and the line under it inside the image
    EXPECT_EQ(pixelAt(erased, 220, 30), kRed);             // outside the image the line stays
}

TEST(EditorImageRendererTest, RedactionOverAnErasureStillShowsTheRedaction) {
    // The erasure comes first in the list, the redaction inside it last: the redaction's own
    // pixels win, never the erase fill of the picture beneath.
    const EditorImageRenderer renderer = rendererFor(greyImage());
    const ImageRef out = renderAll(renderer, {A::Erase{Rect(20, 20, 100, 60)}, A::Redact{Rect(40, 30, 30, 20)}});
    const ImageRef reversed = renderAll(renderer, {A::Redact{Rect(40, 30, 30, 20)}, A::Erase{Rect(20, 20, 100, 60)}});
    ASSERT_TRUE(out && reversed);
    EXPECT_EQ(pixelAt(out, 50, 40), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 100, 40), kGrey);
    // An erasure over a redaction fills from the erasure's surroundings, never the hidden pixels.
    EXPECT_EQ(pixelAt(reversed, 50, 40), kGrey);
}

TEST(EditorImageRendererTest, BlursApplyInOrderAndOnlyInTheirRectangles) {
    // Vertical stripes 4 pixels wide.
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int) {
        return (x / 4) % 2 ? QColor(Qt::white) : QColor(Qt::black);
    }));
    const EditorImageRenderer renderer = rendererFor(image);
    const A first = A::Blur{Rect(20, 20, 80, 40), 3};
    const A second = A::Blur{Rect(60, 40, 80, 40), 3};
    const ImageRef both = renderAll(renderer, {first, second});
    const ImageRef secondOnly = renderAll(renderer, {second});
    ASSERT_TRUE(both && secondOnly);
    const Bytes blurred = pixelAt(both, 40, 30);
    EXPECT_GT(blurred[0], 60);
    EXPECT_LT(blurred[0], 200);
    EXPECT_EQ(pixelAt(both, 150, 10), pixelAt(image, 150, 10)); // outside both
    // In the overlap the second blur saw the first one's result.
    EXPECT_NE(both->copy(60, 60, 40, 20), secondOnly->copy(60, 60, 40, 20));
    EXPECT_EQ(both->copy(115, 40, 25, 20), secondOnly->copy(115, 40, 25, 20)); // out of the first's reach
}

TEST(EditorImageRendererTest, TranslationErasesItsSourceAndDrawsTheText) {
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int y) {
        return (x >= 30 && x < 150 && y >= 50 && y < 56) ? QColor(Qt::black) : QColor(128, 128, 128);
    }));
    const A translation = A::Translation{Rect(20, 40, 180, 30), QStringLiteral("Hi"), kRedColour, 20};
    const ImageRef out = renderAll(rendererFor(image), {translation});
    ASSERT_TRUE(out);
    EXPECT_EQ(countPixels(out, Rect(20, 40, 180, 30), [](const Bytes& p) { return p[0] < 60 && p[1] < 60; }), 0);
    EXPECT_GT(countPixels(out, Rect(20, 40, 60, 30), [](const Bytes& p) { return p[0] > 200 && p[1] < 60; }), 10);
    EXPECT_EQ(pixelAt(out, 140, 52), kGrey);
}

TEST(EditorImageRendererTest, MagnifierShowsTheEnlargedPicture) {
    // A 6 × 6 red square at the anchor shows 18 × 18 in a lens at zoom 3.
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int y) {
        return (x >= 37 && x < 43 && y >= 57 && y < 63) ? QColor(Qt::red) : QColor(128, 128, 128);
    }));
    const A magnify = A::Magnify{{40, 60}, {140, 60}, 20, 3, EditorColor{0, 1, 0, 1}, 2};
    const ImageRef out = renderAll(rendererFor(image), {magnify});
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(out, 140, 60), kRed);
    EXPECT_EQ(pixelAt(out, 146, 66), kRed);
    EXPECT_EQ(pixelAt(out, 151, 60), kGrey);
    EXPECT_TRUE(near(pixelAt(out, 90, 60), {0, 255, 0, 255}, 2)); // connector between the circles

    // Where the source circle leaves the image, the lens shows the extension colour.
    const A offEdge = A::Magnify{{5, 60}, {100, 60}, 20, 2, EditorColor{0, 1, 0, 1}, 2};
    const ImageRef edgeOut = renderAll(rendererFor(image), {offEdge});
    ASSERT_TRUE(edgeOut);
    EXPECT_EQ(pixelAt(edgeOut, 88, 60), kBlue); // 12 left of the lens centre: 6 left of the image
}

TEST(EditorImageRendererTest, ExcludedIndexIsLeftOutOfEveryPass) {
    const EditorImageRenderer renderer = rendererFor(greyImage());
    const std::vector<EditorAnnotation> annotations{A::Redact{Rect(10, 10, 20, 20)}, A::Spotlight{Rect(50, 50, 10, 10)}};
    const Rect bounds(0, 0, kWidth, kHeight);
    const ImageRef withoutRedaction = renderer.renderedImage(annotations, bounds, 0);
    const ImageRef withoutSpotlight = renderer.renderedImage(annotations, bounds, 1);
    const ImageRef beyond = renderer.renderedImage(annotations, bounds, 7);
    ASSERT_TRUE(withoutRedaction && withoutSpotlight && beyond);
    EXPECT_NE(pixelAt(withoutRedaction, 20, 20), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(withoutSpotlight, 100, 100), kGrey);
    EXPECT_EQ(pixelAt(beyond, 20, 20), (Bytes{0, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(beyond, 100, 100), {58, 58, 58, 255}, 1));
}

TEST(EditorImageRendererTest, FailuresGiveNoImage) {
    const EditorImageRenderer renderer = rendererFor(greyImage());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rect bounds(0, 0, kWidth, kHeight);
    EXPECT_EQ(renderer.renderedImage({A::Redact{Rect(nan, 0, 5, 5)}}, bounds), nullptr);
    EXPECT_EQ(renderer.renderedImage({A::Erase{Rect(0, 0, nan, 5)}}, bounds), nullptr);
    // A blur that cannot be placed is refused, never left out with its area readable.
    EXPECT_EQ(renderer.renderedImage({A::Blur{Rect(0, nan, 5, 5), 4}}, bounds), nullptr);
    EXPECT_EQ(renderer.renderedImage({A::Blur{Rect(0, 0, 5, 5), nan}}, bounds), nullptr);
    EXPECT_EQ(renderer.renderedImage({}, Rect::null()), nullptr);
    EXPECT_EQ(renderer.renderedImage({}, Rect(0, 0, 0, 10)), nullptr);
    EXPECT_EQ(renderer.renderedImage({}, Rect(0, 0, 262'145, 1)), nullptr);
    const EditorImageRenderer oversized = rendererFor(makeImageRef(QImage(262'145, 1, QImage::Format_Mono)));
    EXPECT_EQ(oversized.renderedImage({}, Rect(0, 0, 10, 1)), nullptr);
}

TEST(EditorImageRendererTest, LiveDrawingOfSingleMarks) {
    const ImageRef image = makeImageRef(testing::generatedBitmap(kWidth, kHeight, [](int x, int y) {
        return (x >= 30 && x < 50 && y >= 30 && y < 40) ? QColor(Qt::black) : QColor(128, 128, 128);
    }));
    const EditorImageRenderer renderer = rendererFor(image);
    const auto drawn = [&](const EditorAnnotation& annotation) {
        return makeImageRef(testing::paintedBitmap(testing::solidBitmap(kWidth, kHeight, Qt::white),
                                                   [&](QPainter& p) { renderer.draw(annotation, p); }));
    };
    const auto untouched = [](const ImageRef& out) {
        return countPixels(out, Rect(0, 0, kWidth, kHeight), [](const Bytes& p) { return p != Bytes{255, 255, 255, 255}; });
    };
    EXPECT_EQ(untouched(drawn(A::Spotlight{Rect(10, 10, 50, 50)})), 0);
    EXPECT_EQ(untouched(drawn(A::Blur{Rect(10, 10, 50, 50), 4})), 0);
    EXPECT_EQ(pixelAt(drawn(A::Redact{Rect(10, 10, 50, 50)}), 40, 35), (Bytes{0, 0, 0, 255}));
    const ImageRef erase = drawn(A::Erase{Rect(25, 25, 30, 20)});
    EXPECT_EQ(pixelAt(erase, 40, 35), kGrey);
    EXPECT_EQ(pixelAt(erase, 10, 10), (Bytes{255, 255, 255, 255})); // only the rectangle is drawn
    const ImageRef patch = drawn(A::Translation{Rect(25, 25, 30, 20), QString(), kRedColour, 12});
    EXPECT_EQ(pixelAt(patch, 40, 35), kGrey);
}

// A screen of one-pixel-wide text strokes on a background, in RGB32 as captures come.
QImage screenCapture(int width, int height, QColor background, QColor text) {
    return testing::paintedBitmap(testing::solidBitmap(width, height, background), [&](QPainter& p) {
               p.setPen(text);
               for (int y = 20; y < height; y += 24)
                   for (int x = 10; x + 600 < width; x += 700) p.drawText(x, y, QStringLiteral("drwxr-xr-x 2 user user 4096 tar -t [-f archive]"));
           }).convertToFormat(QImage::Format_RGB32);
}

TEST(EditorImageRendererTest, DominantColour) {
    struct Case {
        const char* name;
        QImage image;
        EditorColor expected;
    };
    const Case cases[] = {
        {"transparent", testing::solidBitmap(10, 10, QColor(0, 0, 0, 0)), EditorColor::white()},
        {"mostly one colour",
         testing::generatedBitmap(10, 10, [](int x, int) { return x < 7 ? QColor(51, 102, 204) : QColor(Qt::red); }),
         EditorColor{0.2, 0.4, 0.8, 1}},
        // Half-transparent pixels count with their colour restored.
        {"half transparent", testing::solidBitmap(4, 4, QColor(255, 0, 0, 128)), EditorColor{1, 0, 0, 1}},
        // A tie goes to the lower bin: black before white.
        {"tie", testing::generatedBitmap(2, 1, [](int x, int) { return x ? QColor(Qt::white) : QColor(Qt::black); }),
         EditorColor{0, 0, 0, 1}},
        // Captures large enough to be read on a grid keep the colour a full read gives.
        {"4K page of text", screenCapture(3840, 2160, QColor(250, 250, 250), Qt::black), EditorColor{250 / 255.0, 250 / 255.0, 250 / 255.0, 1}},
        {"4K terminal", screenCapture(3840, 2160, QColor(30, 30, 46), QColor(80, 250, 123)), EditorColor{30 / 255.0, 30 / 255.0, 46 / 255.0, 1}},
        {"2560 window over a desktop", testing::paintedBitmap(testing::solidBitmap(2560, 1440, QColor(0, 94, 184)),
                                                             [](QPainter& p) { p.fillRect(0, 0, 1400, 1440, QColor(240, 240, 240)); }),
         EditorColor{240 / 255.0, 240 / 255.0, 240 / 255.0, 1}},
        {"4K RGB32 in two shades", testing::paintedBitmap(testing::solidBitmap(3840, 2160, QColor(200, 100, 50)),
                                                         [](QPainter& p) { p.fillRect(0, 0, 2000, 2160, QColor(16, 32, 48)); })
                                       .convertToFormat(QImage::Format_RGB32),
         EditorColor{16 / 255.0, 32 / 255.0, 48 / 255.0, 1}},
    };
    for (const Case& c : cases) {
        const EditorColor colour = EditorImageRenderer::dominantColor(makeImageRef(c.image));
        EXPECT_NEAR(colour.red, c.expected.red, 0.01) << c.name;
        EXPECT_NEAR(colour.green, c.expected.green, 0.01) << c.name;
        EXPECT_NEAR(colour.blue, c.expected.blue, 0.01) << c.name;
        EXPECT_EQ(colour.alpha, 1) << c.name;
    }
    EXPECT_EQ(EditorImageRenderer::dominantColor(nullptr), EditorColor::white());
}

} // namespace
} // namespace zentrope

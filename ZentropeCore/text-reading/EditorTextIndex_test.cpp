/*
 * Builds small indexes from boxes with round numbers and checks sorting, searching and snapping
 * against rectangles worked out by hand. The expected values include the padding of 3 pixels at
 * the sides and 2 above and below, the rounding to whole pixels and the clipping to the image. A
 * shared helper supplies a line with word boxes; other lines have none, so both ways of finding a
 * part of a line are covered.
 */
#include "EditorTextIndex.h"

#include <QStringList>

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

EditorTextLine helloWorld(double x = 10) {
    // Eleven characters of 10 pixels each; the space between the words belongs to neither word
    // box.
    return EditorTextLine(QStringLiteral("hello world"), Rect(x, 100, 110, 20),
                          {{{0, 5}, Rect(x, 100, 50, 20)}, {{6, 11}, Rect(x + 60, 100, 50, 20)}});
}

TEST(EditorTextIndex, KeepsReadingOrder) {
    // The last line is higher by a thousandth of a pixel and must still come first, although it
    // lies furthest to the right.
    const EditorTextIndex index({EditorTextLine(QStringLiteral("right"), Rect(200, 100, 50, 20)),
                                 EditorTextLine(QStringLiteral("low"), Rect(0, 10, 50, 20)),
                                 EditorTextLine(QStringLiteral("left"), Rect(0, 100, 50, 20)),
                                 EditorTextLine(QStringLiteral("higher by a hair"), Rect(500, 100.001, 50, 20))},
                                Size{1000, 1000});
    QStringList texts;
    for (const auto& line : index.lines()) texts.append(line.text());
    EXPECT_EQ(texts, (QStringList{"higher by a hair", "left", "right", "low"}));
}

TEST(EditorTextIndex, FindsQueriesIgnoringCaseAndAccents) {
    const EditorTextIndex index(
        {helloWorld(), EditorTextLine(QStringLiteral("Café crème"), Rect(10, 50, 100, 20),
                                      {{{0, 4}, Rect(10, 50, 40, 20)}, {{5, 10}, Rect(60, 50, 50, 20)}}),
         EditorTextLine(QStringLiteral("aaaa"), Rect(0, 0, 40, 10))},
        Size{300, 200});
    // The first match of "aa" covers x from 0 to 20, is padded to -3 to 23 and then cut at 0,
    // which leaves a width of 23. The second covers 20 to 40 and becomes 17 to 43.
    const struct {
        const char* query;
        std::vector<Rect> rects;
    } cases[] = {
        {"world", {Rect(67, 98, 56, 24)}},
        {"WORLD", {Rect(67, 98, 56, 24)}},
        {"  world \n", {Rect(67, 98, 56, 24)}},
        {"cafe", {Rect(7, 48, 46, 24)}},
        {"CRÈME", {Rect(57, 48, 56, 24)}},
        {"aa", {Rect(0, 0, 23, 12), Rect(17, 0, 26, 12)}}, // two, not three; cut at the image edge
        {"   ", {}},
        {"", {}},
        {"absent", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.matches(QString::fromUtf8(c.query)), c.rects) << c.query;
    }
}

TEST(EditorTextIndex, MatchRectanglesAreIntegralAndClippedToTheImage) {
    // The word spans 1.4 to 51.4, with padding -1.6 to 54.4. Rounding outwards gives -2 to 55, and
    // the image edge cuts that to 0 to 55.
    const EditorTextIndex index({helloWorld(1.4)}, Size{300, 200});
    const auto rects = index.matches(QStringLiteral("hello"));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], Rect(0, 98, 55, 24));
}

TEST(EditorTextIndex, SnapsClicksToTheSmallestLineAndDragsToWords) {
    const EditorTextIndex index({EditorTextLine(QStringLiteral("big"), Rect(0, 0, 200, 40)),
                                 EditorTextLine(QStringLiteral("small"), Rect(10, 10, 50, 10)), helloWorld()},
                                Size{300, 300});
    // The click meets both lower lines and takes the one of 500 square pixels over the one of
    // 8000. The drag of 10 by 3 keeps x from 20 to 30 in both, and their union is as high as the
    // big line: 0 to 40, padded to 42 and cut at the bottom.
    const struct {
        const char* name;
        Rect rect;
        std::optional<Rect> snapped;
    } cases[] = {
        {"click over two lines", Rect(20, 12, 5, 5), Rect(7, 8, 56, 14)},
        {"drag of 10 by 3 cuts lines without words", Rect(20, 12, 10, 3), Rect(17, 0, 16, 42)},
        {"drag over both words", Rect(40, 105, 40, 5), Rect(7, 98, 116, 24)},
        {"drag over one word", Rect(90, 105, 20, 5), Rect(67, 98, 56, 24)},
        {"a reversed drag is standardised", Rect(110, 110, -20, -5), Rect(67, 98, 56, 24)},
        {"nothing under the drag", Rect(250, 250, 20, 20), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.snappedBounds(c.rect), c.snapped) << c.name;
    }
}

TEST(EditorTextIndex, EmptyIndexFindsAndSnapsNothing) {
    // The image has a size, so the empty answers come from the missing lines and not from
    // clipping.
    const EditorTextIndex index({}, Size{100, 100});
    EXPECT_TRUE(index.matches(QStringLiteral("a")).empty());
    EXPECT_FALSE(index.snappedBounds(Rect(0, 0, 50, 50)).has_value());
}

} // namespace
} // namespace zentrope

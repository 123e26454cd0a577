/*
 * Pins down the grouping geometry and the joining of texts with hand-placed rectangles whose y
 * grows upwards. The first two tests call continues() and joined() directly; the later ones run
 * whole indexes through blocks() and check order, text and bounds.
 */
#include "TranslationBlockGrouper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

EditorTextLine line(const QString& text, double x, double y, double width, double height)
{
    return EditorTextLine(text, Rect(x, y, width, height));
}

} // namespace

TEST(TranslationBlockGrouper, ContinuationRules)
{
    // For h = 20 the limits are a gap of 10 and an overlap of 5. At y = 70 the next line's top is
    // 90, a gap of exactly 10, which still continues; at y = 86 the top is 106, an overlap of 6,
    // which does not. The centred pair differs by 50 at the left but shares the centre 200, and
    // the side by side pair only touches at x = 210, which is no overlap.
    struct Case {
        const char* what;
        Rect previous;
        Rect next;
        bool continues;
    };
    // Lines 20 high; the next one's top is `gap` below the previous one's bottom at y = 100.
    const Case cases[] = {
        {"gap of 0.4 h", Rect(10, 100, 200, 20), Rect(10, 72, 200, 20), true},
        {"gap of 0.5 h", Rect(10, 100, 200, 20), Rect(10, 70, 200, 20), true},
        {"gap of 0.6 h", Rect(10, 100, 200, 20), Rect(10, 68, 200, 20), false},
        {"overlap of 0.2 h", Rect(10, 100, 200, 20), Rect(10, 84, 200, 20), true},
        {"overlap of 0.3 h", Rect(10, 100, 200, 20), Rect(10, 86, 200, 20), false},
        {"heights 40 and 20", Rect(10, 100, 200, 40), Rect(10, 75, 200, 20), false},
        {"heights 40 and 25", Rect(10, 100, 200, 40), Rect(10, 70, 200, 25), true},
        {"centred lines", Rect(100, 100, 200, 20), Rect(150, 75, 100, 20), true},
        {"indented past the height", Rect(10, 100, 200, 20), Rect(40, 75, 300, 20), false},
        {"side by side", Rect(10, 100, 200, 20), Rect(210, 75, 200, 20), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationBlockGrouper::continues(EditorTextLine({}, c.previous), EditorTextLine({}, c.next)), c.continues)
            << c.what;
}

TEST(TranslationBlockGrouper, JoiningRespectsScriptsWrittenWithoutSpaces)
{
    struct Case {
        QStringList texts;
        QString joined;
    };
    // Blank entries vanish without leaving a double space. The space is left out only when both
    // neighbours are in the listed ranges, so Chinese before Latin still gets one.
    const Case cases[] = {
        {{u"Hello"_s, u"world"_s}, u"Hello world"_s},
        {{u"  Hello \n"_s, u"   "_s, u"\tworld"_s}, u"Hello world"_s},
        {{u"\u4ECA\u5929"_s, u"\u5929\u6C14"_s}, u"\u4ECA\u5929\u5929\u6C14"_s},
        {{u"\u3053\u3093\u306B\u3061\u306F\u3002"_s, u"\u4E16\u754C"_s}, u"\u3053\u3093\u306B\u3061\u306F\u3002\u4E16\u754C"_s},
        {{u"\u4E2D\u6587"_s, u"Latin"_s}, u"\u4E2D\u6587 Latin"_s},
        {{u"\uD55C\uAD6D"_s, u"\uC5B4"_s}, u"\uD55C\uAD6D \uC5B4"_s},
        {{u"\U00020000"_s, u"\u4E00"_s}, u"\U00020000 \u4E00"_s},  // extension B is not in the ranges
    };
    for (const auto& c : cases) EXPECT_EQ(TranslationBlockGrouper::joined(c.texts), c.joined) << c.joined.toStdString();
}

TEST(TranslationBlockGrouper, BlocksOfAPage)
{
    // Two columns, a heading and a caption; the index sorts the lines top to bottom.
    const EditorTextIndex index(
        {
            line(u"Heading"_s, 20, 560, 300, 40),
            line(u"Left one"_s, 20, 500, 200, 30),
            line(u"Right one"_s, 400, 500, 200, 24),
            line(u"Left two"_s, 20, 472, 180, 24),
            line(u"Right two"_s, 400, 472, 190, 24),
            line(u"2024-05-01"_s, 20, 300, 100, 20),
            line(u"Edge"_s, 590, 1, 60, 20),
        },
        Size{640, 600});
    // The heading stays alone: its bottom at 560 is 30 above the top of Left one, more than half
    // its height of 40. The top of Left two is 4 below Left one, so the two join.
    const auto blocks = TranslationBlockGrouper::blocks(index);
    ASSERT_EQ(blocks.size(), 5u);
    // The padded top of 602 is cut to the image height of 600, hence a height of 42 instead of 44.
    EXPECT_EQ(blocks[0], (TranslationBlock{u"Heading"_s, Rect(17, 558, 306, 42), 40}));
    EXPECT_EQ(blocks[1], (TranslationBlock{u"Left one Left two"_s, Rect(17, 470, 206, 62), 30}));
    EXPECT_EQ(blocks[2].text, u"Right one Right two"_s);
    EXPECT_EQ(blocks[3].text, u"2024-05-01"_s);
    // Clipped to the image at the right and bottom edges.
    EXPECT_EQ(blocks[4].bounds, Rect(587, 0, 53, 23));
}

TEST(TranslationBlockGrouper, ALineJoinsTheNearestBlockAboveIt)
{
    // The third line continues both earlier lines; the lower one is nearer.
    const EditorTextIndex nearest({line(u"far"_s, 10, 195, 200, 20), line(u"near"_s, 30, 190, 200, 20),
                                   line(u"next"_s, 20, 165, 200, 20)},
                                  Size{800, 400});
    // near overlaps far by 15, over the limit of 5, so they start two blocks. next has a gap of 10
    // to far and 5 to near.
    auto blocks = TranslationBlockGrouper::blocks(nearest);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].text, u"near next"_s);

    // Two blocks at the same height and equal gaps: the first one made wins.
    const EditorTextIndex tie({line(u"a"_s, 100, 200, 100, 20), line(u"b"_s, 120, 200, 100, 20),
                               line(u"c"_s, 110, 175, 100, 20)},
                              Size{800, 400});
    // b lies level with a and cannot continue it; c is 5 below both, and only a strictly smaller
    // gap would move it to b.
    blocks = TranslationBlockGrouper::blocks(tie);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text, u"a c"_s);
    EXPECT_TRUE(TranslationBlockGrouper::blocks(EditorTextIndex({}, Size{10, 10})).empty());
}

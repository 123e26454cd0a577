/*
 * Checks the line grouping with hand-made boxes whose y grows upwards, so a larger y reads first.
 * The first test compares only the joined text, case by case. The second looks at the grouped
 * fragments themselves, to see that they come through whole and sorted.
 */
#include "FragmentLineGrouping.h"

#include <gtest/gtest.h>

using namespace zentrope;

TEST(FragmentLineGrouping, JoinsFragmentsThatShareEnoughHeight)
{
    struct Case {
        const char* name;
        std::vector<RecognitionTextFragment> fragments;
        QStringList expected;
    };
    // In the overlap case "both" spans heights 0 to 28, sharing 8 of 10 units with "upper" and all
    // 10 with "lower". It still joins "upper", so the first line that qualifies wins, not the best
    // fit.
    const Case cases[] = {
        {"half the smaller height: one line, left first",
         {{"world", {50, 10, 40, 10}}, {"hello", {0, 15, 40, 10}}}, {"hello world"}},
        {"0.44 of the smaller height: two lines, the higher first",
         {{"low", {0, 10, 40, 10}}, {"high", {50, 15.6, 40, 10}}}, {"high", "low"}},
        {"empty values and empty boxes belong to no line",
         {{"", {0, 0, 10, 10}}, {"flat", {0, 0, 10, 0}}, {"thin", {20, 0, 0, 10}}, {"kept", {30, 0, 10, 10}}}, {"kept"}},
        {"a fragment overlapping two lines joins the one made first",
         {{"upper", {0, 20, 40, 10}}, {"lower", {100, 10, 40, 10}}, {"both", {50, 0, 40, 28}}},
         {"upper both", "lower"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FragmentLineGrouping::textLines(c.fragments), c.expected) << c.name;
}

TEST(FragmentLineGrouping, LinesHoldTheirFragmentsLeftToRight)
{
    // "b" sits lower than "a" and "c" and is taken after both, yet the line reads a, b, c.
    const std::vector<RecognitionTextFragment> fragments{
        {"c", {60, 20, 10, 10}}, {"b", {30, 16, 10, 10}}, {"a", {0, 20, 10, 10}}, {"next", {0, 0, 10, 10}}};
    const auto lines = FragmentLineGrouping::textFragmentLines(fragments);
    // ASSERT rather than EXPECT, because the indexing below would run past the end if the counts
    // were wrong.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0], fragments[2]);
    EXPECT_EQ(lines[0][1], fragments[1]);
    EXPECT_EQ(lines[0][2], fragments[0]);
    EXPECT_EQ(lines[1], std::vector<RecognitionTextFragment>{fragments[3]});
}

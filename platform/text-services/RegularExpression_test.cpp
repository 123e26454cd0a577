/*
 * Checks matching, options, compile errors and the two ways a search can be cut short. The time
 * tests use patterns that backtrack exponentially on text that almost matches, so they would run
 * practically without end if a limit were ignored.
 */
#include "RegularExpression.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(RegularExpression, LookBehindGroupsAndUtf16Ranges)
{
    // Four digits with optional single separators, and no digit directly before or after. Only the
    // first digit is captured.
    const auto expression = RegularExpression::make(QStringLiteral("(?<![0-9])([0-9])(?:[ -]?[0-9]){3}(?![0-9])"));
    ASSERT_TRUE(expression.has_value());
    const auto matches = expression->matches(u"\U0001F600 1234 12345 9-8 7 6");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), (Utf16Range{3, 4}));
    EXPECT_EQ(matches[0].ranges[1], (Utf16Range{3, 1}));
    // The emoji takes units 0 and 1, so "1234" starts at 3. "12345" is skipped for its fifth
    // digit, and "9-8 7 6" covers 7 units from 14.
    EXPECT_EQ(matches[1].range(), (Utf16Range{14, 7}));
}

TEST(RegularExpression, OptionsAndErrors)
{
    EXPECT_FALSE(RegularExpression::make(QStringLiteral("(unclosed")).has_value());
    const auto literal = RegularExpression::make(QStringLiteral("A.B"), {.caseInsensitive = true, .literal = true});
    ASSERT_TRUE(literal.has_value());
    // As a wildcard the dot would also match "axb", giving two matches.
    EXPECT_EQ(literal->matches(u"axb a.b").size(), 1u);
    const auto optional = RegularExpression::make(QStringLiteral("x(y)?"));
    EXPECT_EQ(optional->firstMatch(u"x")->ranges[1].location, Utf16Range::notFound);
    EXPECT_FALSE(optional->firstMatch(u"abc").has_value());
}

TEST(RegularExpression, ATimeLimitEndsARunawaySearch)
{
    const QString pattern = QStringLiteral("(a+)+$");
    // The final 'b' keeps $ from matching, so the engine tries every way to split the 40 letters
    // between the two nested repeats.
    const QString text = QString(40, u'a') + u'b';
    const auto bounded = RegularExpression::make(pattern, {.timeLimit = 5});
    ASSERT_TRUE(bounded.has_value());
    EXPECT_EQ(bounded->boundedMatches(text), std::unexpected(RegularExpression::TimedOut{}));
    EXPECT_TRUE(bounded->matches(text).empty());
    // The same pattern and limit succeed on text that matches straight away.
    EXPECT_EQ(bounded->boundedMatches(u"aaa")->size(), 1u);
}

// One deadline bounds a search whatever the pattern's own limit, and a passed deadline ends the
// next search before it starts, however quick it would be.
TEST(RegularExpression, ADeadlineEndsSearchesThatShareIt)
{
    using namespace std::chrono;
    const QString runaway = QString(40, u'a') + u'!';
    // With 0 the search has to set a step limit itself for the deadline to be checked; with the
    // large value the pattern's own limit stays in force.
    for (const int timeLimit : {0, 1'000'000}) {
        const auto slow = RegularExpression::make(QStringLiteral("(a|aa)+$"), {.timeLimit = timeLimit});
        ASSERT_TRUE(slow.has_value());
        const auto started = steady_clock::now();
        EXPECT_EQ(slow->boundedMatches(runaway, started + milliseconds(50)), std::unexpected(RegularExpression::TimedOut{}));
        // The bound is far above the 50 ms budget, so a slow machine does not fail the test.
        EXPECT_LT(steady_clock::now() - started, seconds(5)) << timeLimit;
    }
    const auto quick = RegularExpression::make(QStringLiteral("a"));
    EXPECT_EQ(quick->boundedMatches(u"aa", steady_clock::now() + seconds(60))->size(), 2u);
    EXPECT_EQ(quick->boundedMatches(u"aa", steady_clock::now() - milliseconds(1)),
              std::unexpected(RegularExpression::TimedOut{}));
}

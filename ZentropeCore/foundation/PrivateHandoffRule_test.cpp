/*
 * Checks which patterns a rule accepts, how it matches, the name it displays and its JSON form.
 * Matching is tested on the result of expression(), so trimming, literal treatment and case
 * folding are seen together as a scan would get them.
 */
#include "PrivateHandoffRule.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zentrope;

TEST(PrivateHandoffRule, Validity) {
    struct Case {
        QString pattern;
        bool isRegularExpression;
        bool valid;
    };
    const QString combiningE = QStringLiteral("e\u0301"); // one character, two UTF-16 units
    // The lengths sit on both sides of the limit of 500, once in plain letters and once in
    // characters of two units each, where 500 characters are 1000 UTF-16 units. The lone brackets
    // appear twice because the same text fails as an expression but is valid as plain text.
    const Case cases[] = {
        {QStringLiteral(" \n\t "), false, false},
        {QString(), true, false},
        {QString(500, QLatin1Char('a')), false, true},
        {QString(501, QLatin1Char('a')), false, false},
        {QStringLiteral("  ") + QString(500, QLatin1Char('a')) + QStringLiteral("\n"), true, true}, // trimmed first
        {combiningE.repeated(500), false, true},
        {combiningE.repeated(501), false, false},
        {QStringLiteral("("), true, false},
        {QStringLiteral("("), false, true},
        {QStringLiteral("["), true, false},
        {QStringLiteral("["), false, true},
        {QStringLiteral("ACME-\\d{6}"), true, true},
    };
    for (const Case& c : cases) {
        const PrivateHandoffRule rule(QStringLiteral("Rule"), c.pattern, c.isRegularExpression);
        // Only the first 20 units go into the failure message, which keeps the long patterns out
        // of it.
        EXPECT_EQ(rule.isValid(), c.valid) << c.pattern.left(20).toStdString() << " regex " << c.isRegularExpression;
    }
}

TEST(PrivateHandoffRule, PlainTextMatchesLiterallyIgnoringCase) {
    const auto dot = PrivateHandoffRule(QString(), QStringLiteral(" a.B ")).expression();
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->firstMatch(u"xx A.b yy"));
    // As an expression the dot would match the x here, so this tells literal matching from the
    // other kind.
    EXPECT_FALSE(dot->firstMatch(u"axb"));

    const auto bracket = PrivateHandoffRule(QString(), QStringLiteral("[")).expression();
    ASSERT_TRUE(bracket);
    const auto match = bracket->firstMatch(u"ab[c");
    ASSERT_TRUE(match);
    // Locations count from zero, so the bracket in "ab[c" is at 2.
    EXPECT_EQ(match->range().location, 2);

    const auto expression = PrivateHandoffRule(QString(), QStringLiteral("id-\\d+"), true).expression();
    ASSERT_TRUE(expression);
    EXPECT_TRUE(expression->firstMatch(u"ID-42"));
}

TEST(PrivateHandoffRule, DisplayNameFallsBackToThePattern) {
    EXPECT_EQ(PrivateHandoffRule(QStringLiteral("  Customer "), QStringLiteral("C-1")).displayName(), "Customer");
    EXPECT_EQ(PrivateHandoffRule(QStringLiteral(" \n"), QStringLiteral("  C-1\n")).displayName(), "C-1");
}

TEST(PrivateHandoffRule, JSONForm) {
    // The json object is never written out as text here, so the round trip covers the field
    // mapping and the UTF-8 conversion of the accented letter, not JSON escaping.
    const PrivateHandoffRule rule(QUuid::createUuid(), QStringLiteral("Näme \"q\""), QStringLiteral("a\\b"), true);
    const nlohmann::json json = rule.toJSON();
    EXPECT_EQ(json.size(), 4u);
    const std::string id = json.at("id").get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    // Upper-casing leaves digits and hyphens alone, so equality means that no lower-case hex
    // letter was written.
    EXPECT_EQ(QString::fromStdString(id), QString::fromStdString(id).toUpper());
    EXPECT_EQ(PrivateHandoffRule::fromJSON(json), rule);

    // The closing brace is left off so that the next line can append one more member. The id is in
    // lower case, which decoding must accept although encoding writes upper case.
    const std::string valid = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"n","pattern":"p","isRegularExpression":false)";
    EXPECT_TRUE(PrivateHandoffRule::fromJSON(nlohmann::json::parse(valid + R"(,"extra":1})")));
    // Each text breaks a single demand: a missing flag, a number as the flag, a UUID in braces, an
    // id that is no UUID, and a null name.
    for (const char* text : {
             R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"n","pattern":"p"})",
             R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"n","pattern":"p","isRegularExpression":0})",
             R"({"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","name":"n","pattern":"p","isRegularExpression":false})",
             R"({"id":"not-a-uuid","name":"n","pattern":"p","isRegularExpression":false})",
             R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":null,"pattern":"p","isRegularExpression":false})",
         })
        EXPECT_FALSE(PrivateHandoffRule::fromJSON(nlohmann::json::parse(text))) << text;
}

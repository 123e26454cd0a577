#include "PrivateHandoffSecretPattern.h"
#include "PrivateHandoffTextClassifier.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace zentrope;
namespace Classifier = PrivateHandoffTextClassifier;

TEST(PrivateHandoffTextClassifier, EveryBuiltInExpressionCompiles)
{
    // A pattern that does not compile is silently left out of every scan.
    EXPECT_EQ(PrivateHandoffSecretPatterns::expressions().size(), PrivateHandoffSecretPatterns::allCases().size());
    for (const QString& pattern : Classifier::expressionPatterns())
        EXPECT_TRUE(platform::RegularExpression::make(pattern).has_value()) << pattern.toStdString();
}

TEST(PrivateHandoffTextClassifier, SecretPatternsFindTheirKeys)
{
    const struct {
        PrivateHandoffSecretPattern pattern;
        QString text;
        bool found;
    } cases[] = {
        {PrivateHandoffSecretPattern::awsAccessKey, QStringLiteral("AKIAIOSFODNN7EXAMPLE"), true},
        {PrivateHandoffSecretPattern::awsAccessKey, QStringLiteral("AKIAIOSFODNN7EXAMPL"), false},
        {PrivateHandoffSecretPattern::githubToken, QStringLiteral("ghp_") + QString(36, u'a'), true},
        {PrivateHandoffSecretPattern::stripeKey, QStringLiteral("sk_live_") + QString(24, u'b'), true},
        {PrivateHandoffSecretPattern::slackToken, QStringLiteral("xoxb-1234567890-abc"), true},
        {PrivateHandoffSecretPattern::googleAPIKey, QStringLiteral("AIza") + QString(35, u'c'), true},
        {PrivateHandoffSecretPattern::aiProviderKey, QStringLiteral("sk-ant-") + QString(30, u'd'), true},
        {PrivateHandoffSecretPattern::jsonWebToken, QStringLiteral("eyJhbGciOi.eyJzdWIiOi.SflKxwRJSM"), true},
        {PrivateHandoffSecretPattern::bearerToken, QStringLiteral("Authorization: BEARER abcdefghijklmnop"), true},
        {PrivateHandoffSecretPattern::privateKeyHeader, QStringLiteral("—–BEGIN RSA PRIVATE KEY-----"), true},
        {PrivateHandoffSecretPattern::encodedKeyMaterial, QStringLiteral("aB3") + QString(40, u'x'), true},
        {PrivateHandoffSecretPattern::encodedKeyMaterial, QStringLiteral("cs_live_aB3") + QString(40, u'x'), false},
        {PrivateHandoffSecretPattern::credentialAssignment, QStringLiteral("API key: hunter22"), true},
        {PrivateHandoffSecretPattern::credentialAssignment, QStringLiteral("password: abc"), false},
    };
    for (const auto& test : cases) {
        const auto expression = platform::RegularExpression::make(PrivateHandoffSecretPatterns::pattern(test.pattern));
        ASSERT_TRUE(expression.has_value());
        EXPECT_EQ(expression->firstMatch(test.text).has_value(), test.found) << test.text.toStdString();
    }
}

TEST(PrivateHandoffTextClassifier, PhoneTest)
{
    const struct {
        QString line;
        QString candidate;
        bool phone;
    } cases[] = {
        {QStringLiteral("Tel: 12345678"), QStringLiteral("12345678"), true},
        {QStringLiteral("12345678"), QStringLiteral("12345678"), false},
        {QStringLiteral("1234567890"), QStringLiteral("1234567890"), true},
        {QStringLiteral("415.555.0123"), QStringLiteral("415.555.0123"), true},
        {QStringLiteral("Phone: 2024-01-15"), QStringLiteral("2024-01-15"), false},
        {QStringLiteral("1.2.3.4567"), QStringLiteral("1.2.3.4567"), false},
        {QStringLiteral("Invoice #: 555 0123 99"), QStringLiteral("555 0123 99"), false},
        {QStringLiteral("ref # 5550123999"), QStringLiteral("5550123999"), false},
        {QStringLiteral("call +1 415 555 0123"), QStringLiteral("+1 415 555 0123"), true},
        {QStringLiteral("123456"), QStringLiteral("123456"), false},
    };
    for (const auto& test : cases) {
        const qsizetype at = test.line.indexOf(test.candidate);
        EXPECT_EQ(Classifier::isLikelyPhoneNumber(test.candidate, {at, test.candidate.size()}, test.line), test.phone)
            << test.line.toStdString();
    }
}

TEST(PrivateHandoffTextClassifier, MaskedCardsNeedGlyphsOrACardWord)
{
    const auto found = [](const QString& text) {
        QStringList result;
        for (const platform::Utf16Range range : Classifier::maskedCardMatches(text)) result << text.mid(range.location, range.length);
        return result;
    };
    EXPECT_EQ(found(QStringLiteral("4111 1111 1111 1111")), QStringList());
    EXPECT_EQ(found(QStringLiteral("•••• •••• •••• 1111")), QStringList{QStringLiteral("•••• •••• •••• 1111")});
    EXPECT_EQ(found(QStringLiteral("Visa ending in 4242")), QStringList{QStringLiteral("Visa ending in 4242")});
    EXPECT_EQ(found(QStringLiteral("xxxxxxxx4242")), QStringList{QStringLiteral("xxxxxxxx4242")});
    EXPECT_TRUE(Classifier::isCollapsedMaskedCard(QStringLiteral(" •4242 ")));
    EXPECT_FALSE(Classifier::isCollapsedMaskedCard(QStringLiteral("xxxx4242")));
}

TEST(PrivateHandoffTextClassifier, HeadingsAndKeyLines)
{
    EXPECT_TRUE(Classifier::isSecretHeading(QStringLiteral(" Recovery code: ")));
    EXPECT_TRUE(Classifier::isNonSecretReferenceHeading(QStringLiteral("Order number")));
    EXPECT_TRUE(Classifier::isOpaqueKeyContinuation(QStringLiteral("abcd1234EFGH")));
    EXPECT_TRUE(Classifier::isOpaqueKeyContinuation(QString(32, u'a')));
    EXPECT_FALSE(Classifier::isOpaqueKeyContinuation(QStringLiteral("abcdefghij")));
    EXPECT_FALSE(Classifier::isOpaqueKeyContinuation(QStringLiteral("https://x.io/abc123DEF")));
    EXPECT_FALSE(Classifier::isOpaqueKeyContinuation(QStringLiteral("me@abc123DEF.io")));
}

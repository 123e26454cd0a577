#include "PrivateHandoffSuggestion.h"

#include <gtest/gtest.h>

using namespace zentrope;
using Kind = PrivateHandoffSuggestion::Kind;

TEST(PrivateHandoffSuggestion, MasksShowOnlyWhatTheKindAllows)
{
    const struct {
        QString value;
        Kind kind;
        QString masked;
    } cases[] = {
        {QStringLiteral(" j@example.com\n"), Kind::email, QStringLiteral("j•••@••••")},
        {QStringLiteral("@example.com"), Kind::email, QStringLiteral("••••@••••")},
        {QStringLiteral("jane@"), Kind::email, QStringLiteral("j•••@")},
        {QStringLiteral("jane"), Kind::email, QStringLiteral("••••••")},
        {QStringLiteral("1234"), Kind::phone, QStringLiteral("••••")},
        {QStringLiteral("(415) 555-0123"), Kind::phone, QStringLiteral("••••••0123")},
        {QStringLiteral("+44 20 7946 0958 123"), Kind::phone, QStringLiteral("••••••••8123")},
        {QStringLiteral("4111111111111111"), Kind::paymentCard, QStringLiteral("•••• •••• •••• 1111")},
        {QStringLiteral("378282246310005"), Kind::paymentCard, QStringLiteral("•••• •••••• •0005")},
        {QStringLiteral("4111111111111112"), Kind::paymentCard, QStringLiteral("••••••")},
        {QStringLiteral("•••• 1111"), Kind::paymentCard, QStringLiteral("••••••")},
        {QStringLiteral("12345678"), Kind::secret, QStringLiteral("••••••")},
        {QStringLiteral("AKIAIOSFODNN7EXAMPLE"), Kind::secret, QStringLiteral("AKIA••••••")},
        {QStringLiteral("1 Main Street"), Kind::address, QStringLiteral("••••••")},
        {QStringLiteral("ACME-1"), Kind::custom, QStringLiteral("••••••")},
        {QString(), Kind::qr, QStringLiteral("QR code detected")},
        {QString(), Kind::face, QStringLiteral("Face detected")},
    };
    for (const auto& test : cases)
        EXPECT_EQ(PrivateHandoffSuggestion::mask(test.value, test.kind), test.masked) << test.value.toStdString();
}

TEST(PrivateHandoffSuggestion, KindsTitlesAndEquality)
{
    for (const Kind kind : PrivateHandoffSuggestion::allKinds())
        EXPECT_EQ(PrivateHandoffSuggestion::kindFromRawValue(PrivateHandoffSuggestion::rawValue(kind)), kind);
    EXPECT_EQ(PrivateHandoffSuggestion::kindFromRawValue(QStringLiteral("Email")), std::nullopt);
    EXPECT_EQ(PrivateHandoffSuggestion::allKinds().size(), 8u);

    const PrivateHandoffSuggestion rule(0, Kind::custom, Rect(10, 10, -4, 4), QStringLiteral("••••••"), QStringLiteral("IDs"));
    EXPECT_EQ(rule.bounds, Rect(6, 10, 4, 4));
    EXPECT_EQ(rule.title(), QStringLiteral("IDs"));
    PrivateHandoffSuggestion unlabelled = rule;
    unlabelled.label = QString();
    EXPECT_NE(rule, unlabelled);
    unlabelled.label.reset();
    EXPECT_NE(unlabelled, (PrivateHandoffSuggestion(0, Kind::custom, rule.bounds, rule.maskedValue, QString())));
    EXPECT_EQ(unlabelled.title(), QStringLiteral("Custom rule"));
}

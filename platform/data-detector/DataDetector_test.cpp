/*
 * Checks which parts of a line are reported as phone numbers, links or addresses, and which region
 * a language tag gives. The detector returns positions, so a helper cuts the matched text out and
 * the tables compare type and text in order of position.
 */
#include "DataDetector.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;
using Type = DataDetectorMatch::Type;

namespace {

// Ranges count UTF-16 units, as QString does, so they index the text directly.
std::vector<std::pair<Type, QString>> found(const QString& text, const QString& language = QStringLiteral("en-US"))
{
    std::vector<std::pair<Type, QString>> result;
    for (const DataDetectorMatch& match : DataDetector::matches(text, language))
        result.emplace_back(match.type, text.mid(match.range.location, match.range.length));
    return result;
}

} // namespace

TEST(DataDetector, PhoneNumbersLinksAndAddressesInUtf16)
{
    // "+1 415 555 0123" has no run of seven digits, so it is found only when the phone module
    // loads. The emoji takes two UTF-16 units: the number after it starts at 3, not at 5 as in
    // UTF-8 bytes.
    const struct {
        QString text;
        std::vector<std::pair<Type, QString>> expected;
    } cases[] = {
        {QStringLiteral("Tel: +1 415 555 0123"), {{Type::phoneNumber, QStringLiteral("+1 415 555 0123")}}},
        {QStringLiteral("Tel: 12345678"), {{Type::phoneNumber, QStringLiteral("12345678")}}},
        {QStringLiteral("\U0001F600 (415) 555-0123"), {{Type::phoneNumber, QStringLiteral("(415) 555-0123")}}},
        {QStringLiteral("mail jane.doe@example.com or example.org"),
         {{Type::link, QStringLiteral("jane.doe@example.com")}, {Type::link, QStringLiteral("example.org")}}},
        {QStringLiteral("Ship to 221B Baker Street today"), {{Type::address, QStringLiteral("221B Baker Street")}}},
        {QStringLiteral("Hauptstraße 5, 10115 Berlin"),
         {{Type::address, QStringLiteral("Hauptstraße 5")}, {Type::address, QStringLiteral("10115 Berlin")}}},
        {QStringLiteral("Springfield, IL 62704"), {{Type::address, QStringLiteral("Springfield, IL 62704")}}},
        {QStringLiteral("ul. Długa 5"), {{Type::address, QStringLiteral("ul. Długa 5")}}},
        {QStringLiteral("version 1.2 of 2024"), {}},
    };
    for (const auto& test : cases) EXPECT_EQ(found(test.text), test.expected) << test.text.toStdString();
}

TEST(DataDetector, RegionComesFromTheLanguageTag)
{
    EXPECT_EQ(DataDetector::phoneRegion(QStringLiteral("de-DE")), QStringLiteral("DE"));
    EXPECT_EQ(DataDetector::phoneRegion(QStringLiteral("pt-BR")), QStringLiteral("BR"));
    // The parts are tried from the last one back, and "Hans" would fail the two-letter test.
    EXPECT_EQ(DataDetector::phoneRegion(QStringLiteral("zh-Hans-CN")), QStringLiteral("CN"));
    // The first part is the language and is not tried, so "en" does not become region "EN".
    EXPECT_EQ(DataDetector::phoneRegion(QStringLiteral("en")), QStringLiteral("US"));
    EXPECT_EQ(DataDetector::phoneRegion(QString()), QStringLiteral("US"));
}

/*
 * Tests what a RecognitionResult gives out for hand-made lines, payloads and card matches. No
 * detector finds the cards here: the match helper states each one's line and range, so the tests
 * can also pass ranges that do not fit. The expected strings check masking, joining and the
 * dropping of empty entries together.
 */
#include "RecognitionResult.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

const QString visa = QStringLiteral("4111111111111111");
const QString mastercard = QStringLiteral("5555555555554444");

PaymentCardDetector::Match match(const QString& number, int line, qsizetype location, qsizetype length)
{
    // The number must be a valid card, since the result of make is dereferenced unchecked. The box
    // is a filler that these tests do not look at.
    return {*PaymentCard::make(number), Rect(0, 0, 1, 1), line, {location, length}};
}

} // namespace

TEST(RecognitionResult, TranscriptMasksUnrevealedCardNumbers)
{
    // Ranges count characters of their own line. The spaced number starts at 5 and takes 19
    // characters with its three spaces; the two on the next line start at 0 and 17 and take 16
    // each.
    const RecognitionResult result({QStringLiteral("Card 4111 1111 1111 1111, ok"),
                                    QStringLiteral("4111111111111111 5555555555554444"), QStringLiteral("plain")},
                                   {}, {match(visa, 0, 5, 19), match(visa, 1, 0, 16), match(mastercard, 1, 17, 16)});
    struct Case {
        QSet<QString> revealed;
        QString expected;
    };
    const Case cases[] = {
        {{},
         u"Card •••• •••• •••• 1111, ok\n•••• •••• •••• 1111 •••• •••• •••• 4444\nplain"_s},
        {{visa},
         u"Card 4111 1111 1111 1111, ok\n4111111111111111 •••• •••• •••• 4444\nplain"_s},
        {{visa, mastercard}, u"Card 4111 1111 1111 1111, ok\n4111111111111111 5555555555554444\nplain"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result.transcript(c.revealed), c.expected);
    EXPECT_EQ(result.text(), cases[0].expected);
    // The same card twice is one card.
    ASSERT_EQ(result.paymentCards().size(), 2u);
    // Cards come in the order in which their numbers first appear among the matches.
    EXPECT_EQ(result.paymentCards()[0].number(), visa);
    EXPECT_EQ(result.paymentCards()[1].number(), mastercard);
    EXPECT_EQ(result.items()[1], (RecognitionItem{RecognitionItem::Kind::text, u"•••• •••• •••• 1111 •••• •••• •••• 4444"_s}));
}

TEST(RecognitionResult, RangesThatDoNotFitTheirLineLeaveItUnchanged)
{
    const QString line = QStringLiteral("4111111111111111");
    // On a line of 16 characters these are, in order, a range that runs one past the end, one that
    // starts beyond it, an empty one, one marked as not found and one with a negative start.
    for (const auto& stale : {match(visa, 0, 1, 16), match(visa, 0, 17, 1), match(visa, 0, 0, 0),
                              match(visa, 0, platform::Utf16Range::notFound, 16), match(visa, 0, -1, 16)})
        EXPECT_EQ(RecognitionResult({line}, {}, {stale}).text(), line);
}

TEST(RecognitionResult, CopiedTextAndItems)
{
    const RecognitionResult result({QStringLiteral("first\nhalf"), QStringLiteral("card 4111111111111111")},
                                   {QStringLiteral("https://a.example/x"), QString(), QStringLiteral("two\nlines")},
                                   {match(visa, 1, 5, 16)});
    EXPECT_EQ(result.qrCodes(), (QStringList{"https://a.example/x", "two\nlines"}));
    EXPECT_EQ(result.copiedText(false), u"first\nhalf\ncard •••• •••• •••• 1111\nhttps://a.example/x\ntwo\nlines"_s);
    // Line breaks inside a line become spaces; QR payloads keep theirs.
    EXPECT_EQ(result.copiedText(true, {visa}), u"first half\ncard 4111111111111111\nhttps://a.example/x\ntwo\nlines"_s);
    const std::vector<RecognitionItem> items{{RecognitionItem::Kind::text, ""}, {RecognitionItem::Kind::qr, "q"},
                                             {RecognitionItem::Kind::text, "a\r\nb"}};
    // The empty item leaves no blank line, and the two characters of the line break become two
    // spaces.
    EXPECT_EQ(RecognitionResult::copiedText(items, true), u"q\na  b"_s);
    // Two lines and the two payloads that are not empty make four items, with the first payload at
    // index 2.
    ASSERT_EQ(result.items().size(), 4u);
    EXPECT_EQ(result.items()[2].kind, RecognitionItem::Kind::qr);
}

TEST(RecognitionResult, FromTextAndEmptiness)
{
    // The empty line between the two breaks is dropped, which makes the result equal to one built
    // from the two lines.
    const RecognitionResult fromText = RecognitionResult::fromText(QStringLiteral("one\n\nthree"), {});
    EXPECT_EQ(fromText.textLines(), (QStringList{"one", "three"}));
    EXPECT_FALSE(fromText.isEmpty());
    EXPECT_TRUE(RecognitionResult({QString()}, {QString()}).isEmpty());
    EXPECT_FALSE(RecognitionResult({}, {QStringLiteral("code")}).isEmpty());
    EXPECT_EQ(RecognitionResult({}, {}).text(), QString());
    EXPECT_EQ(fromText, RecognitionResult({QStringLiteral("one"), QStringLiteral("three")}, {}));
}

TEST(RecognitionResult, LinksComeFromTheUnmaskedLines)
{
    const auto links = RecognitionResult({QStringLiteral("see example.com or mail a@b.org")}, {QStringLiteral("https://qr.example")}).links();
    // The payload holds a link as well; a count of two shows that payloads are left out.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].kind, FoundLink::Kind::web);
    EXPECT_EQ(links[1].kind, FoundLink::Kind::email);
}

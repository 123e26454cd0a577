/*
 * Holds the lines, payloads and card matches of one capture and derives the texts shown or copied
 * from them. Masking happens on the way out: transcriptLines puts masks into copies of the stored
 * lines, and the transcript, the items and the clipboard text are built from its result. Link
 * detection reads the stored lines directly.
 */
#include "RecognitionResult.h"

#include "CharacterProperties.h"
#include "FoundLinkDetector.h"

#include <algorithm>

namespace zentrope {

RecognitionResult::RecognitionResult(const QStringList& textLines, const QStringList& qrCodes,
                                     std::vector<PaymentCardDetector::Match> paymentCardMatches)
    : paymentCardMatches_(std::move(paymentCardMatches))
{
    for (const QString& line : textLines)
        if (!line.isEmpty())
            textLines_.append(line);
    for (const QString& code : qrCodes)
        if (!code.isEmpty())
            qrCodes_.append(code);
    // Matches all stay, since each place needs its mask; the cards are reduced to one per number,
    // in order of first appearance.
    for (const auto& match : paymentCardMatches_)
        if (std::find(paymentCards_.begin(), paymentCards_.end(), match.card) == paymentCards_.end())
            paymentCards_.push_back(match.card);
}

RecognitionResult RecognitionResult::fromText(const QString& text, const QStringList& qrCodes,
                                              std::vector<PaymentCardDetector::Match> paymentCardMatches)
{
    return RecognitionResult(platform::splitAtNewlines(text), qrCodes, std::move(paymentCardMatches));
}

bool RecognitionResult::isEmpty() const
{
    return textLines_.isEmpty() && qrCodes_.isEmpty() && paymentCards_.empty();
}

QStringList RecognitionResult::transcriptLines(const QSet<QString>& revealingCardNumbers) const
{
    QStringList lines;
    for (qsizetype i = 0; i < textLines_.size(); ++i) {
        std::vector<const PaymentCardDetector::Match*> masked;
        for (const auto& match : paymentCardMatches_)
            if (match.lineIndex == i && !revealingCardNumbers.contains(match.card.number()))
                masked.push_back(&match);
        // Later numbers first, so that replacing one never moves the place of another.
        std::stable_sort(masked.begin(), masked.end(), [](const auto* a, const auto* b) {
            // With 16-digit numbers at 0 and 17, masking the first one first would lengthen it to
            // 19 characters and push the second to 20, away from its range.
            return a->textRange.location > b->textRange.location;
        });
        QString line = textLines_[i];
        for (const auto* match : masked) {
            // The length is compared with what is left after the location, so no sum can overflow.
            // In a line of 16 characters, location 1 leaves 15, and a length of 16 is skipped.
            const auto& range = match->textRange;
            // A stale or malformed range is left alone rather than corrupting the line.
            if (range.location == platform::Utf16Range::notFound || range.length < 1 || range.location < 0
                || range.location > line.size() || line.size() - range.location < range.length)
                continue;
            line.replace(range.location, range.length, match->card.maskedNumber());
        }
        lines.append(line);
    }
    return lines;
}

QString RecognitionResult::transcript(const QSet<QString>& revealingCardNumbers) const
{
    return transcriptLines(revealingCardNumbers).join(QLatin1Char('\n'));
}

std::vector<RecognitionItem> RecognitionResult::items(const QStringList& lines) const
{
    std::vector<RecognitionItem> result;
    result.reserve(size_t(lines.size() + qrCodes_.size()));
    // Takes the lines as they are, so the caller decides which numbers are masked.
    for (const QString& line : lines)
        result.push_back({RecognitionItem::Kind::text, line});
    for (const QString& code : qrCodes_)
        result.push_back({RecognitionItem::Kind::qr, code});
    return result;
}

std::vector<RecognitionItem> RecognitionResult::items() const
{
    return items(transcriptLines({}));
}

std::vector<FoundLink> RecognitionResult::links() const
{
    return FoundLinkDetector::links(textLines_);
}

QString RecognitionResult::copiedText(bool removeLineBreaks, const QSet<QString>& revealingCardNumbers) const
{
    return copiedText(items(transcriptLines(revealingCardNumbers)), removeLineBreaks);
}

QString RecognitionResult::copiedText(const std::vector<RecognitionItem>& items, bool removeLineBreaks)
{
    QStringList pieces;
    for (const auto& item : items) {
        // Each break becomes one space, and a carriage return with a line feed counts as two
        // breaks: "a\r\nb" gives two spaces between the letters. QR payloads keep their breaks, as
        // these may belong to the data.
        const QString value = removeLineBreaks && item.kind == RecognitionItem::Kind::text
            ? platform::splitAtNewlines(item.value).join(QLatin1Char(' '))
            : item.value;
        // An empty piece would leave a blank line in the joined text.
        if (!value.isEmpty())
            pieces.append(value);
    }
    return pieces.join(QLatin1Char('\n'));
}

} // namespace zentrope

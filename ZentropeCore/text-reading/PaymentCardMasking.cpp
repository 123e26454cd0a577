/*
 * Reads a text once, collecting runs of digits and separators, and lets PaymentCardWindows choose
 * the card numbers in each run. Masking then replaces the found ranges in a copy of the text.
 * Ranges count UTF-16 units, as QString's own positions do, so they can be passed straight to
 * replace.
 */
#include "PaymentCardMasking.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "PaymentCardWindows.h"

namespace zentrope {

namespace {

// One run of digit groups being read: its digits, where each lies in the text, and where
// groups begin.
struct DigitRun {
    // digits and places have one entry per digit, so a window's indexes fit both.
    QString digits;
    std::vector<platform::Utf16Range> places;
    std::vector<qsizetype> groupStarts;
    bool afterSeparator = false;

    // Hands over the run's cards and empties it, ready for the next one.
    void finish(std::vector<CardNumberRange>& found) {
        for (const auto& window : PaymentCardWindows::find(digits, groupStarts)) {
            const platform::Utf16Range& first = places[size_t(window.first)];
            const platform::Utf16Range& last = places[size_t(window.first + window.count - 1)];
            found.push_back({{first.location, last.end() - first.location}, window.card});
        }
        *this = {};
    }
};

} // namespace

std::vector<CardNumberRange> cardNumberRanges(const QString& text) {
    std::vector<CardNumberRange> found;
    DigitRun run;
    qsizetype offset = 0;
    for (const QStringView character : platform::graphemes(text)) {
        const auto value = platform::wholeNumberValue(character);
        if (value && *value >= 0 && *value <= 9) {
            // Several separators in a row give just one group start. It is never 0, because a
            // separator counts only once the run has a digit.
            if (run.afterSeparator) run.groupStarts.push_back(run.digits.size());
            run.afterSeparator = false;
            run.digits += QChar(u'0' + char16_t(*value));
            run.places.push_back({offset, character.size()});
        } else if (PaymentCardWindows::isGroupSeparator(character) && !run.digits.isEmpty()) {
            run.afterSeparator = true;
        } else {
            run.finish(found);
        }
        offset += character.size();
    }
    // A number at the very end of the text has no character after it to close its run.
    run.finish(found);
    return found;
}

// The result can be longer than the input: 16 digits without spaces become 19 characters.
QString maskedCardNumbers(const QString& text) {
    const auto found = cardNumberRanges(text);
    QString result = text;
    // From the last number back, so replacing one never moves those still to come.
    for (auto number = found.rbegin(); number != found.rend(); ++number)
        result.replace(number->range.location, number->range.length, number->card.maskedNumber());
    return result;
}

} // namespace zentrope

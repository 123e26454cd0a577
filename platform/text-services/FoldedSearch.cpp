/*
 * Finds text regardless of case and non-spacing marks, and reports matches as UTF-16 ranges of the
 * original text. The query and the text are folded one grapheme at a time; FoldedText keeps the
 * boundaries of both forms side by side, so a hit in the folded string can be mapped back. Hits
 * that do not begin and end on character boundaries are passed over. One search folds the text
 * once, and collecting all matches reuses that folded copy.
 */
#include "FoldedSearch.h"

#include "Graphemes.h"
#include "IcuText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace zentrope::platform {

namespace {

// Case folding and removal of combining marks of one character, so that "É" and "e" compare
// equal while the character boundaries of the original text stay known.
QString foldedCharacter(QStringView character)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // Decomposition splits "É" into "E" and a combining acute, which the loop below can then drop.
    // If ICU fails, the character is folded undecomposed.
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(icutext::alias(character), status)
                                                      : icutext::alias(character);
    if (U_FAILURE(status))
        decomposed = icutext::alias(character);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
        // Code points outside the basic plane take two units, so stepping by one would land inside
        // a surrogate pair.
        i += U16_LENGTH(c);
    }
    kept.foldCase();
    return icutext::toQString(kept);
}

// Entry i of both vectors describes the same character boundary. Folding may change lengths: "ß"
// becomes "ss", so its boundaries are 0 and 1 in the original but 0 and 2 in the folded text.
struct FoldedText {
    QString folded;
    // Folded offset of each character boundary of the original text.
    std::vector<qsizetype> foldedBoundaries;
    std::vector<qsizetype> originalBoundaries;

    explicit FoldedText(QStringView text)
    {
        const GraphemeIndex index(text);
        originalBoundaries = index.boundaries();
        foldedBoundaries.reserve(originalBoundaries.size());
        foldedBoundaries.push_back(0);
        for (size_t i = 1; i < originalBoundaries.size(); ++i) {
            const qsizetype start = originalBoundaries[i - 1];
            folded += foldedCharacter(text.sliced(start, originalBoundaries[i] - start));
            foldedBoundaries.push_back(folded.size());
        }
    }

    // The character whose folded form starts at `offset`, if any (the first of several when
    // some characters fold to nothing).
    std::optional<size_t> characterStartingAt(qsizetype offset) const
    {
        auto it = std::lower_bound(foldedBoundaries.begin(), foldedBoundaries.end(), offset);
        if (it == foldedBoundaries.end() || *it != offset)
            return std::nullopt;
        return size_t(it - foldedBoundaries.begin());
    }

    std::optional<Utf16Range> find(const QString& query, qsizetype fromUtf16) const
    {
        // A start inside a character moves on to the next boundary.
        auto firstCharacter = std::lower_bound(originalBoundaries.begin(), originalBoundaries.end(), fromUtf16);
        if (firstCharacter == originalBoundaries.end())
            return std::nullopt;
        qsizetype position = foldedBoundaries[size_t(firstCharacter - originalBoundaries.begin())];
        while (true) {
            const qsizetype found = folded.indexOf(query, position);
            if (found < 0)
                return std::nullopt;
            const auto start = characterStartingAt(found);
            const auto end = characterStartingAt(found + query.size());
            // Searching "ßs" for "s" works on "sss": the hits at 0 and 1 each have an end inside
            // "ß" and fail, while the hit at 2 gives location 1, length 1. Characters that fold to
            // nothing are included just before a match but left out just after it.
            if (start && end && *end > *start) {
                const qsizetype location = originalBoundaries[*start];
                return Utf16Range{location, originalBoundaries[*end] - location};
            }
            // Moves one unit, not the query's length, because a valid hit may overlap the rejected
            // one.
            position = found + 1;
        }
    }
};

QString foldedQuery(QStringView query)
{
    QString result;
    // Folded by character exactly as the text is, so both sides compare alike.
    for (QStringView character : graphemes(query))
        result += foldedCharacter(character);
    return result;
}

} // namespace

std::optional<Utf16Range> foldedFind(QStringView text, QStringView query, qsizetype from)
{
    const QString needle = foldedQuery(query);
    // A query made only of non-spacing marks also folds to nothing, and an empty needle would be
    // found at every offset.
    if (needle.isEmpty() || from >= text.size())
        return std::nullopt;
    return FoldedText(text).find(needle, std::max<qsizetype>(from, 0));
}

std::vector<Utf16Range> foldedMatches(QStringView text, QStringView query)
{
    std::vector<Utf16Range> result;
    const QString needle = foldedQuery(query);
    if (needle.isEmpty() || text.isEmpty())
        return result;
    const FoldedText folded(text);
    qsizetype from = 0;
    while (from < text.size()) {
        const auto found = folded.find(needle, from);
        if (!found)
            break;
        result.push_back(*found);
        // Continuing from the end keeps matches from overlapping: "aa" in "aaa" is found once, at
        // 0.
        from = found->end();
    }
    return result;
}

} // namespace zentrope::platform

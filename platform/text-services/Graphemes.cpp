/*
 * Splits text into user-perceived characters with ICU and converts between character offsets and
 * UTF-16 offsets. The index, the splitter and the counter all start from the same boundary list,
 * which begins at 0 and ends at the text's length. An index keeps only that list, so later lookups
 * need neither ICU nor the text.
 */
#include "Graphemes.h"

#include "IcuText.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace zentrope::platform {

namespace {

// Break iterators are costly to create and not thread-safe; one per thread is kept.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // A failed creation is kept as null for the rest of the thread, and the boundary search
        // then falls back to code units.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// The result is never empty: empty text gives {0}, which makes the count, one less than the size,
// 0.
std::vector<qsizetype> characterBoundaries(QStringView text)
{
    std::vector<qsizetype> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (iterator && U_SUCCESS(status)) {
        iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            iterator->first();
            for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next())
                boundaries.push_back(next);
        }
    }
    utext_close(utext);
    if (boundaries.back() != text.size()) {
        // Without ICU every code unit counts as a character, so offsets stay usable.
        boundaries.resize(1);
        // With the leading 0 kept, "abc" gives {0, 1, 2, 3}.
        for (qsizetype i = 1; i <= text.size(); ++i)
            boundaries.push_back(i);
    }
    return boundaries;
}

} // namespace

GraphemeIndex::GraphemeIndex(QStringView text) : boundaries_(characterBoundaries(text)) {}

qsizetype GraphemeIndex::utf16Offset(qsizetype characterOffset) const
{
    return boundaries_[std::clamp<qsizetype>(characterOffset, 0, count())];
}

qsizetype GraphemeIndex::characterOffset(qsizetype utf16Offset) const
{
    if (utf16Offset <= 0)
        return 0;
    if (utf16Offset >= boundaries_.back())
        return count();
    // The first boundary past the offset ends the containing character. With boundaries {0, 1, 3,
    // 7}, offset 2 finds the 3 at index 2, so the character is 1.
    auto after = std::upper_bound(boundaries_.begin(), boundaries_.end(), utf16Offset);
    return (after - boundaries_.begin()) - 1;
}

Utf16Range GraphemeIndex::utf16Range(qsizetype lower, qsizetype upper) const
{
    const qsizetype start = utf16Offset(lower);
    // Both ends are clamped first, and an upper end below the lower one gives an empty range at
    // the start.
    return {start, std::max<qsizetype>(utf16Offset(upper) - start, 0)};
}

std::vector<QStringView> graphemes(QStringView text)
{
    const std::vector<qsizetype> boundaries = characterBoundaries(text);
    std::vector<QStringView> result;
    result.reserve(boundaries.size() - 1);
    for (size_t i = 1; i < boundaries.size(); ++i)
        result.push_back(text.sliced(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
    return result;
}

qsizetype graphemeCount(QStringView text)
{
    return qsizetype(characterBoundaries(text).size()) - 1;
}

} // namespace zentrope::platform

/*
 * Walks ICU's word break iterator over the text and turns each segment that counts as a word into
 * a range. Empty text, or a failure inside ICU, gives an empty list rather than an error.
 */
#include "WordBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace zentrope::platform {

std::vector<Utf16Range> wordRanges(QStringView text)
{
    std::vector<Utf16Range> words;
    if (text.isEmpty())
        return words;
    // Built on a thread's first call and kept for its later ones, as an ICU iterator holds a
    // position and cannot be used by two threads at once. If creation fails, null is kept and
    // later calls on that thread return no words.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator)
        return words;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (U_SUCCESS(status))
        iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
        int32_t start = iterator->first();
        // Each boundary ends one segment and starts the next: "my e-mail" has boundaries 0, 2, 3,
        // 4, 5 and 9, which leaves {0, 2}, {3, 1} and {5, 4}.
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
            // Spaces and punctuation between words carry the "none" status.
            if (iterator->getRuleStatus() != UBRK_WORD_NONE)
                words.push_back({start, end - start});
        }
    }
    utext_close(utext);
    return words;
}

} // namespace zentrope::platform

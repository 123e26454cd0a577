#pragma once

// Decides which blocks need translating into the target and names the language of those that
// do. Recognition goes to the platform's language recogniser (CLD2 unless a test sets another);
// its confidences are CLD2's percentages, which on short blocks run higher than a statistical
// recogniser's probabilities would.

#include "LanguageTag.h"
#include "TranslationBlock.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class LanguageRecognizer;
}

namespace TranslationBlockFilter {

// From this confidence up, a block recognised as being in the target language is left alone.
inline constexpr double minimumTargetConfidence = 0.75;
// Below this many letters the recogniser's answer is too unsure to leave a block alone: short
// interface texts ("Imprimir documento") come back as English with high confidence.
inline constexpr int minimumTargetLetters = 20;

struct Recognition {
    platform::LanguageTag language;
    double confidence = 0;
    friend bool operator==(const Recognition&, const Recognition&) = default;
};

// The blocks with letters that are not confidently in the target's language (or too short to
// tell), in order.
std::vector<TranslationBlock> translatable(const std::vector<TranslationBlock>& blocks,
                                           const platform::LanguageTag& target);
std::vector<TranslationBlock> translatable(const std::vector<TranslationBlock>& blocks,
                                           const platform::LanguageTag& target,
                                           const platform::LanguageRecognizer& recognizer);

// The language of the blocks' texts joined by line feeds, whatever its confidence.
std::optional<platform::LanguageTag> dominantLanguage(const std::vector<TranslationBlock>& blocks);
std::optional<platform::LanguageTag> dominantLanguage(const std::vector<TranslationBlock>& blocks,
                                                      const platform::LanguageRecognizer& recognizer);

// The language to translate the blocks from, given the sources installed pairs translate from
// into the target: the recogniser's answer for the joined texts when a pair takes it, else its
// answer when told the installed sources are likely, else the only installed source; otherwise
// (and whenever `sources` is empty) the recogniser's answer as it is.
std::optional<platform::LanguageTag> sourceLanguage(const std::vector<TranslationBlock>& blocks,
                                                    const platform::LanguageTag& target, const QStringList& sources,
                                                    const platform::LanguageRecognizer& recognizer);
std::optional<platform::LanguageTag> sourceLanguage(const std::vector<TranslationBlock>& blocks,
                                                    const platform::LanguageTag& target, const QStringList& sources);

std::optional<Recognition> language(const QString& text, const platform::LanguageRecognizer& recognizer);

// At least one scalar of general category L or M.
bool hasLetters(const QString& text);
// The scalars of general category L or M.
int letterCount(const QString& text);

} // namespace TranslationBlockFilter

} // namespace zentrope

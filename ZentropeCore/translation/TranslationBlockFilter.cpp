/*
 * Decides which blocks need translating and from which language. Blocks are filtered one by one,
 * while the source language is judged from all their texts joined, since longer text gives the
 * recogniser more to go on. The choice of source tries the free guess first, then a guess hinted
 * with the installed sources, then the single possible source. Overloads without a recogniser use
 * the shared one.
 */
#include "TranslationBlockFilter.h"

#include "LanguageRecognizer.h"

#include <QStringList>

#include <algorithm>

namespace zentrope::TranslationBlockFilter {

namespace {

// Says yes only on good evidence, because a yes removes the block from the translation. Text with
// too few letters, no recognised language or low confidence counts as not being in the target
// language and is kept.
bool isInTargetLanguage(const TranslationBlock& block, const platform::LanguageTag& target,
                        const platform::LanguageRecognizer& recognizer)
{
    if (letterCount(block.text) < minimumTargetLetters) return false;
    const auto recognised = language(block.text, recognizer);
    if (!recognised || recognised->confidence < minimumTargetConfidence) return false;
    // Only the language codes are compared, so tags that differ elsewhere, such as en and en-US,
    // still match.
    return recognised->language.languageCode() == target.languageCode();
}

} // namespace

namespace {

// Marks count as letters too, so an accent stored as a separate code point adds one to the letter
// count.
bool isLetter(char32_t scalar) { return QChar::isLetter(scalar) || QChar::isMark(scalar); }

QString joined(const std::vector<TranslationBlock>& blocks)
{
    QStringList texts;
    for (const auto& block : blocks) texts.append(block.text);
    // The line break keeps the last word of one block from running into the first of the next.
    return texts.join(QLatin1Char('\n'));
}

// The installed source that translates the language into the target, compared by language code.
std::optional<platform::LanguageTag> installed(const QString& code, const platform::LanguageTag& target,
                                               const QStringList& sources)
{
    const platform::LanguageTag language(code);
    // A language is never offered as a source for itself, even when the list contains it.
    if (language.languageCode() == target.languageCode()) return std::nullopt;
    for (const QString& source : sources)
        if (platform::LanguageTag(source).languageCode() == language.languageCode()) return platform::LanguageTag(source);
    return std::nullopt;
}

} // namespace

bool hasLetters(const QString& text)
{
    // Works on whole code points, so a letter outside the basic plane is one scalar instead of two
    // surrogates that are not letters.
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), isLetter);
}

int letterCount(const QString& text)
{
    const auto scalars = text.toUcs4();
    return int(std::count_if(scalars.begin(), scalars.end(), isLetter));
}

std::optional<Recognition> language(const QString& text, const platform::LanguageRecognizer& recognizer)
{
    const auto hypothesis = recognizer.dominantLanguage(text);
    if (!hypothesis) return std::nullopt;
    return Recognition{platform::LanguageTag(hypothesis->code), hypothesis->confidence};
}

std::vector<TranslationBlock> translatable(const std::vector<TranslationBlock>& blocks,
                                           const platform::LanguageTag& target,
                                           const platform::LanguageRecognizer& recognizer)
{
    std::vector<TranslationBlock> result;
    for (const auto& block : blocks)
        if (hasLetters(block.text) && !isInTargetLanguage(block, target, recognizer)) result.push_back(block);
    return result;
}

std::vector<TranslationBlock> translatable(const std::vector<TranslationBlock>& blocks,
                                           const platform::LanguageTag& target)
{
    return translatable(blocks, target, *platform::LanguageRecognizer::shared());
}

std::optional<platform::LanguageTag> dominantLanguage(const std::vector<TranslationBlock>& blocks,
                                                      const platform::LanguageRecognizer& recognizer)
{
    const auto recognised = language(joined(blocks), recognizer);
    if (!recognised) return std::nullopt;
    return recognised->language;
}

std::optional<platform::LanguageTag> sourceLanguage(const std::vector<TranslationBlock>& blocks,
                                                    const platform::LanguageTag& target, const QStringList& sources,
                                                    const platform::LanguageRecognizer& recognizer)
{
    const QString text = joined(blocks);
    const auto plain = recognizer.dominantLanguage(text);
    // Without a list there is nothing to match against, so the free guess is returned as it is,
    // even if it equals the target.
    if (sources.isEmpty()) return plain ? std::optional(platform::LanguageTag(plain->code)) : std::nullopt;
    if (plain)
        if (auto source = installed(plain->code, target, sources)) return source;
    // Short texts are where the recogniser goes wrong, and where a close relative or English
    // wins over the language the pairs can take ("Cancelar" → Galician).
    if (const auto hinted = recognizer.dominantLanguage(text, sources))
        if (auto source = installed(hinted->code, target, sources)) return source;
    QStringList others;
    for (const QString& source : sources)
        if (platform::LanguageTag(source).languageCode() != target.languageCode()) others.append(source);
    // With one candidate left, the text is taken to be in it even if the recogniser disagrees.
    // With sources es and en and target en, only es remains, so "Cancelar" is read as Spanish even
    // when both guesses fail. Entries are counted, not languages: pt-PT and pt-BR make two, and
    // nothing is forced.
    if (others.size() == 1 && hasLetters(text)) return platform::LanguageTag(others.front());
    // This last answer may be a language that no source matches, or the target itself, so a value
    // here does not mean that a translation is possible.
    return plain ? std::optional(platform::LanguageTag(plain->code)) : std::nullopt;
}

std::optional<platform::LanguageTag> sourceLanguage(const std::vector<TranslationBlock>& blocks,
                                                    const platform::LanguageTag& target, const QStringList& sources)
{
    return sourceLanguage(blocks, target, sources, *platform::LanguageRecognizer::shared());
}

std::optional<platform::LanguageTag> dominantLanguage(const std::vector<TranslationBlock>& blocks)
{
    return dominantLanguage(blocks, *platform::LanguageRecognizer::shared());
}

} // namespace zentrope::TranslationBlockFilter

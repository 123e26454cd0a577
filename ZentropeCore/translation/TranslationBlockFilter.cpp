#include "TranslationBlockFilter.h"

#include "LanguageRecognizer.h"

#include <QStringList>

#include <algorithm>

namespace zentrope::TranslationBlockFilter {

namespace {

bool isInTargetLanguage(const TranslationBlock& block, const platform::LanguageTag& target,
                        const platform::LanguageRecognizer& recognizer)
{
    const auto recognised = language(block.text, recognizer);
    if (!recognised || recognised->confidence < minimumTargetConfidence) return false;
    return recognised->language.languageCode() == target.languageCode();
}

} // namespace

bool hasLetters(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t scalar) {
        return QChar::isLetter(scalar) || QChar::isMark(scalar);
    });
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
    QStringList texts;
    for (const auto& block : blocks) texts.append(block.text);
    const auto recognised = language(texts.join(QLatin1Char('\n')), recognizer);
    if (!recognised) return std::nullopt;
    return recognised->language;
}

std::optional<platform::LanguageTag> dominantLanguage(const std::vector<TranslationBlock>& blocks)
{
    return dominantLanguage(blocks, *platform::LanguageRecognizer::shared());
}

} // namespace zentrope::TranslationBlockFilter

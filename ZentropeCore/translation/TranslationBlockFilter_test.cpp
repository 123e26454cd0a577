#include "TranslationBlockFilter.h"

#include "FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

TranslationBlock block(const QString& text)
{
    return {text, Rect(0, 0, 10, 10), 10};
}

} // namespace

TEST(TranslationBlockFilter, KeepsBlocksWithLettersNotConfidentlyInTheTarget)
{
    platform::FakeLanguageRecognizer recognizer;
    recognizer.answers = {
        {u"Guten Morgen"_s, {u"de"_s, 0.9}},
        {u"Guten Tag"_s, {u"de"_s, 0.6}},
        {u"Bonjour"_s, {u"fr"_s, 0.99}},
        {u"Good morning"_s, {u"en-GB"_s, 0.8}},
        {u"Hola"_s, {u"und"_s, 0.9}},
    };
    const std::vector<TranslationBlock> blocks{block(u"Guten Morgen"_s), block(u"Guten Tag"_s), block(u"Bonjour"_s),
                                               block(u"2024-05-01"_s), block(u"Unknown"_s), block(u"Good morning"_s),
                                               block(u"Hola"_s), block(u"e\u0301"_s)};
    struct Case {
        QString target;
        QStringList kept;
    };
    const Case cases[] = {
        {u"de"_s, {u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, u"Good morning"_s, u"Hola"_s, u"e\u0301"_s}},
        {u"de-AT"_s, {u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, u"Good morning"_s, u"Hola"_s, u"e\u0301"_s}},
        // British English is dropped for American English: only the language codes are compared.
        {u"en-US"_s, {u"Guten Morgen"_s, u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, u"Hola"_s, u"e\u0301"_s}},
        // Neither side has a language code: they count as equal.
        {u"und"_s, {u"Guten Morgen"_s, u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, u"Good morning"_s, u"e\u0301"_s}},
    };
    for (const auto& c : cases) {
        QStringList kept;
        for (const auto& b : TranslationBlockFilter::translatable(blocks, platform::LanguageTag(c.target), recognizer))
            kept.append(b.text);
        EXPECT_EQ(kept, c.kept) << c.target.toStdString();
    }
}

TEST(TranslationBlockFilter, DominantLanguageOfTheJoinedBlocks)
{
    platform::FakeLanguageRecognizer recognizer;
    recognizer.answers = {{u"Hola\nmundo"_s, {u"es"_s, 0.2}}};
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"Hola"_s), block(u"mundo"_s)}, recognizer),
              platform::LanguageTag(u"es"_s));
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"mundo"_s)}, recognizer), std::nullopt);
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({}, recognizer), std::nullopt);
    // The platform's recogniser names short Spanish.
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"Hola mundo"_s)}), platform::LanguageTag(u"es"_s));
}

/*
 * Checks which blocks are kept for translation and which source language is chosen for them. Most
 * tests inject a fake recogniser whose answers are keyed by the exact text, so confidences and
 * mistakes can be set freely. The CLD2 test and the final check of the last test use the overloads
 * without a recogniser and so depend on real answers for real phrases.
 */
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
    const QString morning = u"Guten Morgen allerseits und willkommen"_s;
    const QString english = u"Good morning to everyone here today"_s;
    const QString hola = u"Hola a todos los presentes hoy"_s;
    const QString print = u"Imprimir documento"_s;
    platform::FakeLanguageRecognizer recognizer;
    // A text missing from this table, such as Unknown, gets no answer, and a block without an
    // answer must be kept.
    recognizer.answers = {
        {morning, {u"de"_s, 0.9}},
        {u"Guten Tag"_s, {u"de"_s, 0.6}},
        {u"Bonjour"_s, {u"fr"_s, 0.99}},
        {english, {u"en-GB"_s, 0.8}},
        {hola, {u"und"_s, 0.9}},
        // Short interface text the recogniser is sure of, wrongly.
        {print, {u"en"_s, 0.95}},
    };
    // The date has no letters, so no list below contains it. The accented e is in all of them,
    // having letters but far fewer than 20.
    const std::vector<TranslationBlock> blocks{block(morning), block(u"Guten Tag"_s), block(u"Bonjour"_s),
                                               block(u"2024-05-01"_s), block(u"Unknown"_s), block(english),
                                               block(hola), block(u"e\u0301"_s), block(print)};
    struct Case {
        QString target;
        QStringList kept;
    };
    // A block is dropped when its language code is the target's, its confidence is at least 0.75
    // and it has at least 20 letters. For de, the morning greeting goes with 0.9 and 34 letters,
    // while Guten Tag stays at 0.6. For en-US, the English sentence has 30 letters and goes,
    // Imprimir documento has 17 and stays.
    const Case cases[] = {
        {u"de"_s, {u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, english, hola, u"e\u0301"_s, print}},
        {u"de-AT"_s, {u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, english, hola, u"e\u0301"_s, print}},
        // British English is dropped for American English: only the language codes are compared.
        // Too few letters to trust the recogniser: kept although it names the target.
        {u"en-US"_s, {morning, u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, hola, u"e\u0301"_s, print}},
        // Neither side has a language code: they count as equal.
        {u"und"_s, {morning, u"Guten Tag"_s, u"Bonjour"_s, u"Unknown"_s, english, u"e\u0301"_s, print}},
    };
    for (const auto& c : cases) {
        QStringList kept;
        for (const auto& b : TranslationBlockFilter::translatable(blocks, platform::LanguageTag(c.target), recognizer))
            kept.append(b.text);
        EXPECT_EQ(kept, c.kept) << c.target.toStdString();
    }
}

TEST(TranslationBlockFilter, SourceIsTheMostLikelyLanguageThatAnInstalledPairTakes)
{
    platform::FakeLanguageRecognizer recognizer;
    recognizer.answers = {
        {u"Cancelar\nBuscar"_s, {u"gl"_s, 0.94}},
        {u"Imprimir documento"_s, {u"en"_s, 0.95}},
        {u"Ouvrir le fichier"_s, {u"fr"_s, 0.94}},
        {u"Wiener Schnitzel"_s, {u"de"_s, 0.9}},
    };
    // Answers given when the installed sources are passed as likely. Imprimir documento has none,
    // which leaves the only source as the fallback, and Wiener Schnitzel stays German, so asking
    // again does not help it.
    recognizer.hintedAnswers = {{u"Cancelar\nBuscar"_s, {u"es"_s, 0.94}}, {u"Wiener Schnitzel"_s, {u"de"_s, 0.9}}};
    struct Case {
        QStringList texts;
        QString target;
        QStringList sources;
        std::optional<QString> source;
    };
    // The last two rows expect no source: Xyzzy has no answer, and 2024 gets none although es is
    // the only installed source, so a lone pair does not by itself supply one.
    const Case cases[] = {
        // The recogniser's own answer when a pair takes it.
        {{u"Ouvrir le fichier"_s}, u"es"_s, {u"en"_s, u"fr"_s, u"pt"_s}, u"fr"_s},
        // A close relative no pair takes: asked again, told what the pairs take.
        {{u"Cancelar"_s, u"Buscar"_s}, u"en"_s, {u"es"_s}, u"es"_s},
        // Named as the target itself: the only language a pair takes into it.
        {{u"Imprimir documento"_s}, u"en-US"_s, {u"es"_s}, u"es"_s},
        // Several pairs and none fits: the recogniser's answer, which the translator refuses.
        {{u"Wiener Schnitzel"_s}, u"es"_s, {u"en"_s, u"fr"_s, u"pt"_s}, u"de"_s},
        // Unknown pairs: the recogniser's answer as it is.
        {{u"Cancelar"_s, u"Buscar"_s}, u"en"_s, {}, u"gl"_s},
        {{u"Xyzzy"_s}, u"en"_s, {}, std::nullopt},
        {{u"2024"_s}, u"en"_s, {u"es"_s}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<TranslationBlock> blocks;
        for (const QString& text : c.texts) blocks.push_back(block(text));
        const auto source = TranslationBlockFilter::sourceLanguage(blocks, platform::LanguageTag(c.target), c.sources,
                                                                   recognizer);
        // Compares identifiers as optionals, so that a missing source equals a missing
        // expectation.
        EXPECT_EQ(source ? std::optional(source->identifier()) : std::nullopt, c.source) << c.texts.join(u'|').toStdString();
    }
}

TEST(TranslationBlockFilter, ShortSpanishInterfaceTextGoesToTheSpanishPairWithCld2)
{
    struct Case {
        QStringList texts;
        QString target;
        QStringList sources;
        QString source;
    };
    // Two rows are just above the 20 letter limit, the Spanish sentence with 23 and Enregistrer le
    // document with 21, so they are kept by the recogniser's answer and not for their length.
    const Case cases[] = {
        {{u"Imprimir documento"_s}, u"en"_s, {u"es"_s}, u"es"_s},
        {{u"Cancelar"_s, u"Buscar"_s}, u"en"_s, {u"es"_s}, u"es"_s},
        {{u"Ma\u00F1ana tenemos una reuni\u00F3n"_s}, u"en"_s, {u"es"_s}, u"es"_s},
        {{u"Enregistrer le document"_s}, u"es"_s, {u"en"_s, u"fr"_s, u"pt"_s}, u"fr"_s},
        {{u"The quick brown fox jumps over the lazy dog"_s}, u"es"_s, {u"en"_s, u"fr"_s, u"pt"_s}, u"en"_s},
    };
    for (const auto& c : cases) {
        std::vector<TranslationBlock> blocks;
        for (const QString& text : c.texts) blocks.push_back(block(text));
        // No block may be lost: a phrase confidently taken for the target language would drop out
        // here.
        EXPECT_EQ(TranslationBlockFilter::translatable(blocks, platform::LanguageTag(c.target)).size(), blocks.size())
            << c.texts.join(u'|').toStdString();
        const auto source = TranslationBlockFilter::sourceLanguage(blocks, platform::LanguageTag(c.target), c.sources);
        ASSERT_TRUE(source) << c.texts.join(u'|').toStdString();
        EXPECT_EQ(source->identifier(), c.source) << c.texts.join(u'|').toStdString();
    }
}

TEST(TranslationBlockFilter, DominantLanguageOfTheJoinedBlocks)
{
    platform::FakeLanguageRecognizer recognizer;
    // The key holds a line feed, so the lookup succeeds only if the blocks are joined that way,
    // and 0.2 shows that no minimum confidence applies.
    recognizer.answers = {{u"Hola\nmundo"_s, {u"es"_s, 0.2}}};
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"Hola"_s), block(u"mundo"_s)}, recognizer),
              platform::LanguageTag(u"es"_s));
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"mundo"_s)}, recognizer), std::nullopt);
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({}, recognizer), std::nullopt);
    // The platform's recogniser names short Spanish.
    EXPECT_EQ(TranslationBlockFilter::dominantLanguage({block(u"Hola mundo"_s)}), platform::LanguageTag(u"es"_s));
}

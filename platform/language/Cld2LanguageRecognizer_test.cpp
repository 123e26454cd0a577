/*
 * Checks the recogniser on real sentences and on text that has no words. The first test compares
 * code and confidence for each sample, while the second builds the recogniser directly and expects
 * no hypothesis.
 */
#include "Cld2LanguageRecognizer.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

// Through the shared recogniser, as the application asks: the language module loads on the first
// question.
TEST(Cld2LanguageRecognizer, NamesTheLanguageOfShortAndLongTexts) {
    struct Case {
        QString text;
        QString code;
    };
    const Case cases[] = {
        {u"Hola mundo"_s, u"es"_s},
        {u"El gato duerme en la casa de mi abuela todos los d\u00EDas."_s, u"es"_s},
        {u"The quick brown fox jumps over the lazy dog near the river bank."_s, u"en"_s},
        {u"Le chat dort dans la maison de ma grand-m\u00E8re tous les jours."_s, u"fr"_s},
        {u"O gato dorme na casa da minha av\u00F3 todos os dias e n\u00E3o sai."_s, u"pt"_s},
        {u"Die Katze schl\u00E4ft jeden Tag im Haus meiner Gro\u00DFmutter."_s, u"de"_s},
    };
    const LanguageRecognizer& recognizer = *LanguageRecognizer::shared();
    for (const auto& c : cases) {
        const auto hypothesis = recognizer.dominantLanguage(c.text);
        // Stops the test here on an empty answer, since the lines below dereference it.
        ASSERT_TRUE(hypothesis) << c.text.toStdString();
        EXPECT_EQ(hypothesis->code, c.code) << c.text.toStdString();
        // Each sample is in a single language, so that language must hold more than half of the
        // text.
        EXPECT_GT(hypothesis->confidence, 0.5) << c.text.toStdString();
        EXPECT_LE(hypothesis->confidence, 1.0) << c.text.toStdString();
    }
}

TEST(Cld2LanguageRecognizer, TextWithoutWordsHasNoLanguage) {
    const Cld2LanguageRecognizer recognizer;
    // Empty text returns before CLD2 is called; the date does reach it, but holds only digits and
    // hyphens.
    EXPECT_EQ(recognizer.dominantLanguage(QString()), std::nullopt);
    EXPECT_EQ(recognizer.dominantLanguage(u"2024-05-01"_s), std::nullopt);
}

/*
 * Checks placement, plain text and notices with hand-made blocks, so no recogniser or translator
 * runs. Blocks and translations are paired by index, and the placed annotations are compared with
 * rectangles that count upwards from the bottom left. The message test changes Qt's process-wide
 * default locale, because language names depend on it, and sets it to the C locale at the end.
 */
#include "TranslateCapture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

TranslationBlock block(const QString& text, Rect bounds, double lineHeight = 30)
{
    return {text, bounds, lineHeight};
}

// Plain white makes the expected text colour predictable: the placed translation must come out
// black.
QImage whiteCapture()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(TranslateCapture, PlacesTranslationsOverTheirBlocks)
{
    // Hola, Adiós and Marcado are expected to survive. Igual translates to itself once trimmed,
    // Vacío to blanks, Tachado and Borroso lie under a redaction and a blur, and Sin texto has no
    // translation at its index.
    const std::vector<TranslationBlock> blocks{
        block(u"Hola"_s, Rect(10, 250, 100, 34)),
        block(u"Adi\u00F3s"_s, Rect(10, 200, 100, 34), 24),
        block(u"Igual"_s, Rect(10, 150, 100, 34)),
        block(u"Vac\u00EDo"_s, Rect(10, 100, 100, 34)),
        block(u"Tachado"_s, Rect(200, 250, 100, 34)),
        block(u"Borroso"_s, Rect(200, 200, 100, 34)),
        block(u"Marcado"_s, Rect(200, 150, 100, 34)),
        block(u"Sin texto"_s, Rect(200, 100, 100, 34)),
    };
    // Seven entries for eight blocks: the short list must leave the last block without an
    // annotation rather than be read past its end.
    const QStringList translations{u"  Hello \n"_s, u"Goodbye"_s, u" Igual "_s, u"   "_s,
                                   u"Crossed"_s,   u"Blurred"_s, u"Marked"_s};
    // The redaction meets Tachado (200 to 300 × 250 to 284) only in the corner 290 to 300 × 270 to
    // 284, and the blur is a 5 × 5 spot inside Borroso, so partial cover is enough to drop a
    // block. The highlight covers Marcado completely and must not drop it.
    const std::vector<EditorAnnotation> existing{
        EditorAnnotation::Redact{Rect(310, 290, -20, -20)},  // standardised: 290…310 × 270…290
        EditorAnnotation::Blur{Rect(250, 210, 5, 5), 8},
        EditorAnnotation::Highlight{Rect(200, 150, 100, 34), EditorColor::accent()},
    };
    const auto placed = TranslateCapture::annotations(blocks, translations, whiteCapture(), existing);
    ASSERT_EQ(placed.size(), 3u);
    const auto* hello = placed[0].as<EditorAnnotation::Translation>();
    ASSERT_TRUE(hello);
    // The text is trimmed, the rectangle is the block's own, and the size is 30 × 0.9 = 27.
    EXPECT_EQ(*hello, (EditorAnnotation::Translation{Rect(10, 250, 100, 34), u"Hello"_s, EditorColor::black(), 27}));
    EXPECT_DOUBLE_EQ(placed[1].as<EditorAnnotation::Translation>()->fontSize, 24 * 0.9);
    EXPECT_EQ(placed[2].as<EditorAnnotation::Translation>()->text, u"Marked"_s);
    EXPECT_TRUE(TranslateCapture::annotations(blocks, {}, whiteCapture(), {}).empty());
}

TEST(TranslateCapture, PlainTextInReadingOrder)
{
    // Centres decide the order, not edges. "right" and "left" both have their centre at height
    // 120, so x decides, 60 before 350. "top" has a negative height and spans 260 to 300, centre
    // 280. The rectangle adds no line.
    const std::vector<EditorAnnotation> annotations{
        EditorAnnotation::Translation{Rect(300, 100, 100, 40), u"right"_s, {}, 12},
        EditorAnnotation::Rectangle{Rect(0, 0, 10, 10), {}, 2},
        EditorAnnotation::Translation{Rect(10, 110, 100, 20), u"left"_s, {}, 12},
        EditorAnnotation::Translation{Rect(10, 300, 100, -40), u"top"_s, {}, 12},
        EditorAnnotation::Translation{Rect(10, 10, 100, 20), u"bottom"_s, {}, 12},
    };
    EXPECT_EQ(TranslateCapture::plainText(annotations), u"top\nleft\nright\nbottom"_s);
    EXPECT_EQ(TranslateCapture::plainText({EditorAnnotation::Spotlight{Rect(0, 0, 5, 5)}}), QString());
}

TEST(TranslateCapture, Messages)
{
    const platform::LanguageTag spanish(u"es"_s);
    const platform::LanguageTag english(u"en-US"_s);
    struct Case {
        QString actual;
        QString expected;
    };
    // Set before the table is built, because the messages are worded while the cases are
    // initialised.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Case cases[] = {
        {TranslateCapture::successMessage(1, spanish, english), u"Translated 1 block from Spanish to English"_s},
        {TranslateCapture::successMessage(0, spanish, english), u"Translated 0 blocks from Spanish to English"_s},
        {TranslateCapture::successMessage(2, spanish, english), u"Translated 2 blocks from Spanish to English"_s},
        {TranslateCapture::successMessage(2, platform::LanguageTag(u"qaa"_s), english),
         u"Translated 2 blocks from qaa to English"_s},
        {TranslateCapture::failureMessage(TextTranslationError::cancellation(), spanish, english),
         u"Translation was cancelled. The capture is unchanged."_s},
        {TranslateCapture::failureMessage({TextTranslationError::Kind::unsupportedLanguagePairing, {}},
                                          platform::LanguageTag(u"fr"_s), english),
         u"Zentrope cannot translate from French to English."_s},
        {TranslateCapture::failureMessage({TextTranslationError::Kind::unableToIdentifyLanguage, {}}, spanish, english),
         u"Zentrope could not tell which language the text is written in."_s},
        {TranslateCapture::failureMessage({TextTranslationError::Kind::nothingToTranslate, {}}, spanish, english),
         u"There is no text to translate in this capture."_s},
        {TranslateCapture::failureMessage({TextTranslationError::Kind::other, u"apertium stopped"_s}, spanish, english),
         u"Zentrope could not translate this capture: apertium stopped"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    // The interface stays English while the names follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TranslateCapture::successMessage(3, spanish, english), u"Translated 3 blocks from Spanisch to Englisch"_s);
    QLocale::setDefault(QLocale::c());
}

/*
 * Turns translated texts into annotations, turns annotations back into plain text for copying, and
 * words the notices about a run. The functions keep no state, and annotations() only returns what
 * to add; the caller puts it into the document. Blocks and translations are matched by position,
 * so their order must not change in between.
 */
#include "TranslateCapture.h"

#include "CharacterProperties.h"
#include "TranslationTextColour.h"
#include "ZentropeLocalisation.h"

#include <QImage>

#include <algorithm>

namespace zentrope::TranslateCapture {

namespace {

// Standardized, so that a shape with a negative width or height still covers its area in the
// overlap test.
std::vector<Rect> coveredRects(const std::vector<EditorAnnotation>& existing)
{
    std::vector<Rect> result;
    for (const auto& annotation : existing) {
        if (const auto* redact = annotation.as<EditorAnnotation::Redact>()) result.push_back(redact->rect.standardized());
        if (const auto* blur = annotation.as<EditorAnnotation::Blur>()) result.push_back(blur->rect.standardized());
    }
    return result;
}

} // namespace

std::vector<EditorAnnotation> annotations(const std::vector<TranslationBlock>& blocks, const QStringList& translations,
                                          const QImage& image, const std::vector<EditorAnnotation>& existing)
{
    const std::vector<Rect> covered = coveredRects(existing);
    std::vector<EditorAnnotation> result;
    // Stops at the shorter list: blocks without a translation are left out and surplus
    // translations ignored.
    for (std::size_t index = 0; index < blocks.size() && qsizetype(index) < translations.size(); ++index) {
        const TranslationBlock& block = blocks[index];
        // Trimmed first, so " Hola mundo" for "Hola mundo" counts as unchanged and is skipped.
        const QString text = platform::trimmedWhitespaceAndNewlines(translations[qsizetype(index)]);
        if (text.isEmpty() || text == block.text) continue;
        // Any overlap drops the whole block, since its translation could tell what the redaction
        // or blur hides.
        if (std::any_of(covered.begin(), covered.end(), [&](const Rect& rect) { return block.bounds.intersects(rect); }))
            continue;
        result.push_back(EditorAnnotation::Translation{block.bounds, text, TranslationTextColour::sample(image, block.bounds),
                                                       block.lineHeight * fontScale});
    }
    return result;
}

// Joins the translations in reading order, one per line; the result is empty when there are none.
QString plainText(const std::vector<EditorAnnotation>& annotations)
{
    std::vector<std::pair<Rect, QString>> translations;
    for (const auto& annotation : annotations)
        if (const auto* translation = annotation.as<EditorAnnotation::Translation>())
            translations.emplace_back(translation->rect.standardized(), translation->text);
    // The y axis points up, so a middle at 210 comes before one at 20. Heights are compared
    // exactly: left to right decides only between equal middles, and full ties keep their document
    // order.
    std::stable_sort(translations.begin(), translations.end(), [](const auto& a, const auto& b) {
        if (a.first.midY() != b.first.midY()) return a.first.midY() > b.first.midY();
        return a.first.minX() < b.first.minX();
    });
    QStringList texts;
    for (const auto& translation : translations) texts.append(translation.second);
    return texts.join(QLatin1Char('\n'));
}

QString name(const platform::LanguageTag& language)
{
    // Falls back to the identifier, so a message has a name even for a language without a display
    // name.
    return language.displayName().value_or(language.minimalIdentifier());
}

QString successMessage(qsizetype count, const platform::LanguageTag& source, const platform::LanguageTag& target)
{
    // One block has its own sentence because the plural form would read wrongly; every other count
    // uses the second.
    if (count == 1) return LF(QStringLiteral("Translated 1 block from %1$@ to %2$@"), name(source), name(target));
    return LF(QStringLiteral("Translated %1$ld blocks from %2$@ to %3$@"), count, name(source), name(target));
}

// The three unsupported kinds share one message, which names both languages whichever of them is
// at fault.
QString failureMessage(const TextTranslationError& error, const platform::LanguageTag& source,
                       const platform::LanguageTag& target)
{
    using Kind = TextTranslationError::Kind;
    switch (error.kind) {
    case Kind::cancelled: return L(QStringLiteral("Translation was cancelled. The capture is unchanged."));
    case Kind::unsupportedLanguagePairing:
    case Kind::unsupportedSourceLanguage:
    case Kind::unsupportedTargetLanguage:
        return LF(QStringLiteral("Zentrope cannot translate from %1$@ to %2$@."), name(source), name(target));
    case Kind::unableToIdentifyLanguage:
        return L(QStringLiteral("Zentrope could not tell which language the text is written in."));
    case Kind::nothingToTranslate: return L(QStringLiteral("There is no text to translate in this capture."));
    case Kind::other: break;
    }
    // Only this kind shows the error's own description to the user.
    return LF(QStringLiteral("Zentrope could not translate this capture: %1$@"), error.localizedDescription);
}

} // namespace zentrope::TranslateCapture

#pragma once

// What a Translate Capture run does around the translation itself: places translated texts over
// their source blocks as translation annotations, takes the translation of a document as plain
// text, and words the notices that end a run.

#include "EditorAnnotation.h"
#include "LanguageTag.h"
#include "TextTranslating.h"
#include "TranslationBlock.h"

#include <QString>
#include <QStringList>

#include <vector>

class QImage;

namespace zentrope::TranslateCapture {

// Font size of a placed translation as a share of its block's line height.
inline constexpr double fontScale = 0.9;

// One annotation per block whose trimmed translation is neither empty nor its source text and
// that lies under no redaction or blur of `existing`, coloured from the image, in block order.
std::vector<EditorAnnotation> annotations(const std::vector<TranslationBlock>& blocks, const QStringList& translations,
                                          const QImage& image, const std::vector<EditorAnnotation>& existing);

// The texts of the translation annotations in reading order (higher centres first, then from the
// left), one per line.
QString plainText(const std::vector<EditorAnnotation>& annotations);

QString successMessage(qsizetype count, const platform::LanguageTag& source, const platform::LanguageTag& target);
QString failureMessage(const TextTranslationError& error, const platform::LanguageTag& source,
                       const platform::LanguageTag& target);

// The language's name in the user's locale; its minimal identifier when the locale has none.
QString name(const platform::LanguageTag& language);

} // namespace zentrope::TranslateCapture

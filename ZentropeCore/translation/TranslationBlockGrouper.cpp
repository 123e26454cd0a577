/*
 * Turns the lines of a capture into text blocks with one padded box each. blocks() walks the lines
 * in index order and appends a line to a group whose last line it continues, or starts a new
 * group; block() then merges a group's texts through joined() and its rectangles by union. Y grows
 * upwards, so a following line has the smaller y.
 */
#include "TranslationBlockGrouper.h"

#include "CharacterProperties.h"

#include <algorithm>
#include <cmath>

namespace zentrope::TranslationBlockGrouper {

namespace {

// Hangul lies outside these ranges and so gets spaces, as do ideographs beyond U+FFFF.
bool isWrittenWithoutSpaces(char32_t code)
{
    return (code >= 0x3000 && code <= 0x303F) || (code >= 0x3040 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x4DBF)
        || (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF);
}

char32_t firstScalar(const QString& text)
{
    return text.isEmpty() ? 0 : text.toUcs4().constFirst();
}

// Rejoins a trailing surrogate pair, since its low half alone is not the character. Empty text
// gives 0, which is in none of the ranges above.
char32_t lastScalar(const QString& text)
{
    if (text.isEmpty()) return 0;
    const qsizetype size = text.size();
    if (size > 1 && text[size - 1].isLowSurrogate() && text[size - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[size - 2], text[size - 1]);
    return text[size - 1].unicode();
}

// Negative when the lines overlap vertically.
double gapBetween(const EditorTextLine& previous, const EditorTextLine& next)
{
    return previous.bounds().minY() - next.bounds().maxY();
}

std::optional<TranslationBlock> block(const std::vector<const EditorTextLine*>& lines, Size imageSize)
{
    QStringList texts;
    Rect box = Rect::null();
    double lineHeight = 0;
    for (const EditorTextLine* line : lines) {
        texts.append(line->text());
        box = box.united(line->bounds());
        lineHeight = std::max(lineHeight, line->bounds().height());
    }
    const QString text = joined(texts);
    if (text.isEmpty()) return std::nullopt;
    // Pads by 3 at the sides and 2 above and below, rounds to whole units and clips to the image:
    // a line at 590, 1 of 60 by 20 in a 640 by 600 image becomes 587, 0 of 53 by 23.
    const Rect grown = Rect(box.minX() - 3, box.minY() - 2, box.width() + 6, box.height() + 4).integral();
    const Rect clipped = grown.intersected(Rect(0, 0, imageSize.width, imageSize.height));
    if (clipped.isNull() || clipped.width() < 1 || clipped.height() < 1) return std::nullopt;
    return TranslationBlock{text, clipped, lineHeight};
}

} // namespace

bool continues(const EditorTextLine& previous, const EditorTextLine& next)
{
    const Rect p = previous.bounds().standardized();
    const Rect n = next.bounds().standardized();
    const double h = std::max(p.height(), n.height());
    // Testing h first avoids a division by zero. Heights 20 and 40 give 0.5 and are refused; 25
    // and 40 give 0.625 and pass.
    if (h <= 0 || std::min(p.height(), n.height()) / h < minimumHeightRatio) return false;
    const double gap = p.minY() - n.maxY();
    // With h = 20 the gap may run from -5 to 10, both included.
    if (gap < -maximumOverlap * h || gap > maximumGap * h) return false;
    if (!(p.minX() < n.maxX() && n.minX() < p.maxX())) return false;
    return std::abs(p.minX() - n.minX()) <= h || std::abs(p.midX() - n.midX()) <= h;
}

QString joined(const QStringList& texts)
{
    QString result;
    for (const QString& text : texts) {
        const QString trimmed = platform::trimmedWhitespaceAndNewlines(text);
        if (trimmed.isEmpty()) continue;
        if (!result.isEmpty() && !(isWrittenWithoutSpaces(lastScalar(result)) && isWrittenWithoutSpaces(firstScalar(trimmed))))
            result += QLatin1Char(' ');
        result += trimmed;
    }
    return result;
}

std::vector<TranslationBlock> blocks(const EditorTextIndex& index)
{
    std::vector<std::vector<const EditorTextLine*>> groups;
    for (const EditorTextLine& line : index.lines()) {
        // Points into groups, so it must not be used after a push_back there, which can move the
        // elements.
        std::vector<const EditorTextLine*>* nearest = nullptr;
        for (auto& group : groups) {
            if (!continues(*group.back(), line)) continue;
            // The earliest group wins equal gaps.
            if (!nearest || gapBetween(*group.back(), line) < gapBetween(*nearest->back(), line)) nearest = &group;
        }
        if (nearest)
            nearest->push_back(&line);
        else
            groups.push_back({&line});
    }
    std::vector<TranslationBlock> result;
    // A group with blank text, or with less than one unit inside the image, yields no block.
    for (const auto& group : groups)
        if (auto made = block(group, index.imageSize())) result.push_back(std::move(*made));
    return result;
}

} // namespace zentrope::TranslationBlockGrouper

#pragma once

#include "CharacterRange.h"
#include "Geometry.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

// One line of the text index: the recognised text and image-pixel boxes (origin at the
// bottom left) for the line and its words, so that any run of its characters can be placed
// on the image. Character offsets count user-perceived characters.
class EditorTextLine {
public:
    struct Word {
        CharacterRange range;
        Rect bounds;
        friend bool operator==(const Word&, const Word&) = default;
    };

    EditorTextLine(QString text, Rect bounds, std::vector<Word> words = {})
        : text_(std::move(text)), bounds_(bounds), words_(std::move(words)) {}

    const QString& text() const { return text_; }
    const Rect& bounds() const { return bounds_; }
    const std::vector<Word>& words() const { return words_; }

    // Whether the word boxes look like a fixed-pitch font: the characters of every word of
    // three or more characters are within 15 % of the same width.
    bool isMonospaced() const;

    // The image box of the characters [lower, upper): measured inside the word boxes where
    // there are any (by glyph widths in a proportional font, by count in a monospaced one),
    // else proportionally inside the line's box. Never absent.
    Rect bounds(const CharacterRange& characters) const;

    friend bool operator==(const EditorTextLine&, const EditorTextLine&) = default;

private:
    // Where the character offsets fall inside the text set in the measuring font, as shares
    // of its width; none when the text is empty or has no width.
    static std::optional<std::pair<double, double>> shares(QStringView text, qsizetype from, qsizetype to);

    QString text_;
    Rect bounds_;
    std::vector<Word> words_;
};

} // namespace zentrope

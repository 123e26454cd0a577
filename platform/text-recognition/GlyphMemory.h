#pragma once

// What the engine read in one image, glyph by glyph, kept by the glyphs' exact pixels, so that
// a later part made only of glyphs already read is spelled without the engine. A terminal
// draws every character into a cell of whole pixels: a letter looks the same wherever it
// stands, and once a few of its words are read, most others are made of known glyphs. Text
// placed at fractional positions (a browser's) seldom repeats its pixels and goes to the
// engine as before.
//
// Where the pixels cannot tell, nothing is recalled: a glyph the engine read as other texts as
// often as not, glyphs of two fonts, a gap between glyphs that is neither as narrow as the gaps
// the engine read inside words nor as wide as those it read as spaces. A glyph cut by the
// part's edge is left out.

#include "RecognitionImage.h"
#include "TextRecognizer.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <map>
#include <optional>
#include <vector>

namespace zentrope::platform {

class GlyphMemory {
public:
    // `captured` is the image as read, `prepared` the same prepared for the engine; both must
    // outlive the memory.
    GlyphMemory(const QImage& captured, const RecognitionImage& prepared);

    // A part of a line cut into its glyphs, each with its key: its pixels and its place against
    // the baseline.
    struct Part {
        std::vector<RecognitionImage::Block> glyphs;
        std::vector<QByteArray> keys;
    };
    // The glyphs of `part`, those its edges cut left out; none without a glyph or a baseline.
    std::optional<Part> look(RecognitionImage::Block part) const;

    // Keeps the glyphs of `part` with the engine's reading of it, where the reading's characters
    // pair with the glyphs one for one. `read` must carry its character boxes.
    void learn(const Part& part, const std::vector<RecognizedText>& read);
    // The reading of `part` spelled from known glyphs, as one line whose words are parted by
    // single spaces, as the engine parts them; none where any glyph or gap is not known for sure.
    std::optional<std::vector<RecognizedText>> recall(const Part& part, bool keepsCharacterBoxes) const;

private:
    struct Glyph {
        // Each text the glyph was read as, and how often.
        std::vector<std::pair<QString, int>> readings;
        int family = 0;
        // The text it was read as more often than all others together; none where the engine
        // wavers more. Without a word list around it, the engine reads a monospaced "1" as an
        // "l" now and then, which the pixels of the glyph never do.
        const QString* reading() const;
    };
    // How often a gap of so many columns was read inside a word and as a space.
    struct Tally {
        int letters = 0;
        int spaces = 0;
    };
    // Glyphs read together (one font), which share their gaps.
    struct Family {
        int parent = 0;
        std::map<int, Tally> gaps;
    };
    // Gaps narrower than `letters` lie inside words, gaps of `spaces` or more part words.
    struct Spacing {
        int letters = 0;
        int spaces = 0;
    };
    int root(int family) const;
    static std::optional<Spacing> spacingOf(const Family& family);

    const QImage& captured_;
    const RecognitionImage& prepared_;
    mutable QMutex mutex_;
    QHash<QByteArray, Glyph> glyphs_;
    std::vector<Family> families_;
};

} // namespace zentrope::platform

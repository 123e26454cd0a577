#pragma once

// The pixels handed to the recognition engine: 8-bit grey, dark text on a light ground with
// the full contrast range, enlarged when the text is small: the engine loses the strokes of
// small interface text when it turns the image into black and white (text of 9 to 13 pixels
// reads 90 to 99 % right at 1×, all right at 2×), and reduced when it is large. Boxes read
// from it are normalised, so they hold for the original image unchanged.
//
// The layout (bands, blocks, line heights) is found on the whole image stretched at once, where
// faint text on a light ground (a light-grey hint beside dark labels) counts as ink too; the
// pixels of each block the engine reads come from the image as it was, stretched between that
// block's own ground and ink and turned when its ground is dark. On a screen the text of a window covers a small share of the pixels, so the whole
// image's darkest percent is the desktop's colour, not the ink: stretched to it, the edges of
// the letters clip to black and their counters close ("o" reads "e").

#include <QImage>

#include <vector>

namespace zentrope::platform {

class RecognitionImage {
public:
    // Rows [top, bottom) of the image.
    struct Band {
        int top = 0;
        int bottom = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };

    // The image in grey with its contrast stretched, at its own size. Polarity is decided per
    // region: a dark ground (a terminal, a coloured title bar, a dark toolbar, a selected row)
    // is turned light with its text, the rest is left as it is. An image that is grey, light, of
    // full contrast and without faint text already is used without a copy.
    static RecognitionImage prepare(const QImage& image);
    // This image enlarged `scale` times (1 to 3) by bilinear filtering.
    RecognitionImage enlarged(int scale) const;

    // Bands of at most `maximumRows` rows (fewer at the end) that hold every row with ink, in
    // order and without overlap. Cuts fall on rows without ink where the text leaves one, so
    // no line is split; blank stretches are left out.
    std::vector<Band> bands(int maximumRows) const;
    // A rectangle of the image: columns [left, right), rows [top, bottom).
    struct Block {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        friend bool operator==(const Block&, const Block&) = default;
    };

    // The blocks of text of a band: the band cut again and again at blank rows at least `gap`
    // high and at blank columns at least `gutter` wide, each part trimmed to its ink, until no
    // part can be cut (an XY cut). Side by side columns, a sidebar and a page, a title above
    // them come apart; the words of one line never do. Top to bottom, then left to right.
    std::vector<Block> blocks(Band band, int gutter, int gap) const;

    // The lines of a block, each as wide as the block and trimmed to its own rows of ink, top
    // to bottom, found without the block's thin vertical rules. A run of ink much lower than
    // the others (the dots over a line's "i"s, the accents of capitals) belongs to the line
    // below it; lines set so close that they touch (a terminal's) are cut at their lightest rows.
    std::vector<Block> lines(Block block) const;
    // The words of the line with a dot inside them, as web addresses, e-mail addresses and file
    // names have: a mark on the baseline no larger than a stroke, with a letter on either side
    // closer than a wide word space (monospaced type sets its dots wide; a full stop before the
    // narrow spaces of proportional type may count too). Each is the line's rows over the
    // word's columns, with a little ground on either side; words side by side are one. Seen in
    // the pixels alone, without reading them; none when the line shows no such word.
    std::vector<Block> dottedWords(Block line) const;
    // The glyphs of a part of a line: runs of columns with ink, each trimmed to its own rows of
    // ink, left to right. A letter with a dot or an accent is one; letters that touch are one too.
    std::vector<Block> glyphs(Block part) const;

    // The rows of a band, sharing this image's pixels (which must outlive the result).
    RecognitionImage rows(Band band) const;
    // The pixels of a block, copied, with `margin` blank pixels around them: dark text on a
    // light ground, the contrast stretched between the block's own ink and ground.
    RecognitionImage block(Block block, int margin) const;
    // This image reduced to `factor` (below 1) of its size, each pixel the mean of those it
    // covers.
    RecognitionImage reduced(double factor) const;
    // This image with its thin rules made ground: they are no text. The engine reads a vertical
    // one (a window's border, a table's or a sidebar's line beside the text) as a "|" that joins
    // the lines beside it into one, and a horizontal one (a window's lower edge, a table's line,
    // an underline) as a line of dashes. Itself, not copied, when it has none.
    RecognitionImage withoutRules() const;
    // The typical height in pixels of the lines of text (runs of rows with ink, measured in
    // narrow columns so that text side by side does not merge, and without the thin vertical
    // rules that would join the lines beside them); 0 without text.
    int typicalLineHeight() const;
    // The heights of the lines of text, measured as typicalLineHeight() does: the typical one and
    // the one that a quarter of them are lower than; both 0 without text.
    struct LineHeights {
        int typical = 0;
        int lowerQuartile = 0;
    };
    LineHeights lineHeights() const;

    const QImage& pixels() const { return pixels_; }
    // How many times the original image this one is enlarged (below 1 when reduced).
    double scale() const { return scale_; }
    // The resolution to report to the engine, in pixels per inch.
    int resolution() const { return int(96 * scale_ + 0.5); }

private:
    // The part of `block` that lies within the image.
    Block withinImage(Block block) const;

    QImage pixels_;
    // The grey levels as they came, which blocks are cut from.
    QImage tones_;
    double scale_ = 1;
};

} // namespace zentrope::platform

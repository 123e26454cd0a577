#pragma once

// The pixels handed to the recognition engine: 8-bit grey, dark text on a light ground with
// the full contrast range, enlarged when the text is small: the engine loses the strokes of
// small interface text when it turns the image into black and white (text of 9 to 13 pixels
// reads 90 to 99 % right at 1×, all right at 2×). Boxes read from it are normalised, so they
// hold for the original image unchanged.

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
    // is turned light with its text, the rest is left as it is. An image that is grey, light
    // and of full contrast already is used without a copy.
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

    // The rows of a band, sharing this image's pixels (which must outlive the result).
    RecognitionImage rows(Band band) const;
    // The pixels of a block, copied, with `margin` blank pixels around them.
    RecognitionImage block(Block block, int margin) const;
    // The typical height in pixels of the lines of text (runs of rows with ink, measured in
    // narrow columns so that text side by side does not merge); 0 without text.
    int typicalLineHeight() const;

    const QImage& pixels() const { return pixels_; }
    int scale() const { return scale_; }
    // The resolution to report to the engine, in pixels per inch.
    int resolution() const { return 96 * scale_; }

private:
    QImage pixels_;
    int scale_ = 1;
};

} // namespace zentrope::platform

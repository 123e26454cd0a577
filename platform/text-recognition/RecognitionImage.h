#pragma once

// The pixels handed to the recognition engine: 8-bit grey, dark text on a light ground with
// the full contrast range, enlarged when the text is small: the engine loses the strokes of
// small interface text when it turns the image into black and white (text of 9 to 13 pixels
// reads 90 to 99 % right at 1×, all right at 2×). Boxes read from it are normalised, so they
// hold for the original image unchanged.

#include <QImage>

namespace zentrope::platform {

class RecognitionImage {
public:
    // The image in grey with its contrast stretched, at its own size. An image that is grey,
    // light and of full contrast already is used without a copy.
    static RecognitionImage prepare(const QImage& image);
    // This image enlarged `scale` times (1 to 3) by bilinear filtering.
    RecognitionImage enlarged(int scale) const;

    const QImage& pixels() const { return pixels_; }
    int scale() const { return scale_; }
    // The resolution to report to the engine, in pixels per inch.
    int resolution() const { return 96 * scale_; }

private:
    QImage pixels_;
    int scale_ = 1;
};

} // namespace zentrope::platform

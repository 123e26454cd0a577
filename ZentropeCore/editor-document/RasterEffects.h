#pragma once

// The raster work that QPainter does not do the way the editor's images need it, written once:
// the bitmap format and image-space painting, blend modes, a Gaussian blur whose edges repeat
// the image's own edge pixels, pixellation anchored on a chosen centre, and drop shadows made
// from a blurred alpha mask. Everything works on scanlines of premultiplied RGBA bytes; nothing
// here goes through QColor per pixel.

#include "Geometry.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace zentrope::RasterEffects {

// Every bitmap the editor document makes: RGBA, 8 bits per channel, alpha premultiplied and last.
inline constexpr QImage::Format bitmapFormat = QImage::Format_RGBA8888_Premultiplied;

// A cleared (transparent) bitmap of the size; a null image when the memory cannot be had.
// Callers check the size limits first.
QImage makeBitmap(QSize size);

// The image in the bitmap format: the same data when it already is, else a converted copy.
QImage asBitmap(const QImage& image);

// The pixel rectangle (top row first, as QImage stores it) of a whole-pixel rectangle given in
// image space, whose origin is the bottom-left corner.
QRect pixelRect(const Rect& integralRect, int imageHeight);

// The rectangles (image space) standardised, cut to the image and made whole pixels, in their
// order, leaving out those that miss the image; none when any rectangle has an origin or size
// that is not finite, which the renderers treat as a failed call rather than a skipped mark.
std::optional<std::vector<Rect>> clippedPixelRects(std::span<const Rect> rects, int imageWidth, int imageHeight);

// Makes the painter's user space image space over a device of the given height: origin at the
// bottom left, one unit per pixel, y growing upwards. Shapes drawn afterwards are flipped by the
// painter; text is drawn upright through the text helpers, which undo the flip locally.
void useImageSpace(QPainter& painter, int deviceHeight);

// Draws the image upright into a rectangle of the painter's image space (origin at the bottom
// left, y upwards): the image's top row lands at the rectangle's top edge. A placement that comes
// down to whole device pixels at the image's own size is blitted without a transform.
void drawImage(QPainter& painter, const Rect& rect, const QImage& image);

// The blend modes of the editor's drawing. Qt's raster engine implements multiply and screen with
// the separable formulas on premultiplied colour (result = S·D + S·(1 − Da) + D·(1 − Sa) for
// multiply, S + D − S·D for screen), which are the ones the rest of the system expects; copy
// replaces destination pixels, alpha included.
enum class BlendMode { normal, copy, multiply, screen };
void setBlendMode(QPainter& painter, BlendMode mode);

// The pixels of `target` (clipped to the image) blurred with a Gaussian of standard deviation
// `sigma` pixels, as an image of the clipped target's size; pixels around the target are read,
// and samples beyond the image repeat its edge pixels, so the blur does not darken towards
// transparent edges. A sigma of zero or less, or one that is not finite, gives the pixels
// unchanged; an empty target gives a null image. Three box passes per axis stand in for the
// Gaussian, so the cost does not grow with the radius.
QImage gaussianBlurred(const QImage& image, const QRect& target, double sigma);

// How many pixels beyond its target the blur of that sigma reads.
int blurReach(double sigma);

// The same blur written back into `target`; pixels outside it are never written.
void gaussianBlur(QImage& image, const QRect& target, double sigma);

// Writes into `target` of `image` (clipped to it) square cells of side `cellSize` whose grid
// lines run through `centre` (pixel coordinates, top row first). Each cell takes the colour of the
// pixel under its own centre, read from `original`: the pixels of `target` as they are to be
// sampled, its top-left pixel being the target's (a copy taken before anything was written, so
// overlapping cells never sample each other). Cells that reach past `target` sample its nearest
// edge pixel, so nothing outside it leaks in. Pixels are laid over white first, so the result is
// opaque. A cell size below 1, or one that is not finite, counts as 1.
void pixellateOverWhite(const QImage& original, QImage& image, const QRect& target, double cellSize, QPointF centre);

// One premultiplied pixel in byte order.
struct Pixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// Fills the pixels of `target` (clipped to the image) with one pixel value, replacing what was
// there, alpha included.
void fillPixels(QImage& image, const QRect& target, Pixel pixel);

// A drop shadow: offset in device pixels with y growing upwards, blur as a radius in device
// pixels (the Gaussian's standard deviation is half of it), colour with its alpha.
struct Shadow {
    QPointF offset;
    double blur = 0;
    QColor color;
};

// Runs `draw` with a shadow under everything it paints. `bounds` (user space of the painter)
// must contain the drawing. The drawing is made in a layer whose alpha, tinted and blurred,
// is composited at the offset before the layer itself, both through the painter's current clip
// and blend mode.
void drawWithShadow(QPainter& painter, const Shadow& shadow, const QRectF& bounds,
                    const std::function<void(QPainter&)>& draw);

} // namespace zentrope::RasterEffects

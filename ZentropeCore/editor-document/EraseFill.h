#pragma once

// Smart erase: refills rectangles of an image from the pixels around them, so that text or marks
// inside disappear and the background seems to continue. A rectangle on a plain background takes
// that background's colour; on a gradient or uneven background it becomes a smooth blend of its
// four borders, with ink that touches the borders left out of the blend. Nothing is kept between
// calls; any thread may call.
//
// Rectangles are in image pixels with the origin at the bottom-left corner.

#include "Geometry.h"
#include "ImageRef.h"

#include <QImage>

#include <span>

namespace zentrope::EraseFill {

// A border sample is flat when no channel differs from the border median by more than this.
inline constexpr double flatTolerance = 10;
// The share of flat border samples at which the whole rectangle takes the median colour.
inline constexpr double flatShare = 0.9;
// How far outside the colour range of two corners a border sample may lie before it is ink.
inline constexpr double inkTolerance = 24;

// The erased copy (premultiplied RGBA); the input itself when no rectangle touches the image;
// null when the image is missing or beyond the size limits, when a rectangle has a coordinate
// that is not finite, or when the bitmap cannot be made. Later rectangles win where they
// overlap, and every rectangle reads its borders from the unerased pixels.
ImageRef render(const ImageRef& image, std::span<const Rect> rects);

// The same erase in place on a bitmap of the editor's format (RasterEffects::bitmapFormat), for
// callers that own a working copy; every border is read before any rectangle is written. False,
// with the bitmap unchanged, for another format or a rectangle that is not finite. The caller
// checks the size limits.
bool fill(QImage& bitmap, std::span<const Rect> rects);

} // namespace zentrope::EraseFill

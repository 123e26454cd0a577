#pragma once

// The one place where redactions become pixels: a copy of an image with rectangles filled with
// opaque black or pixelated, as the redaction style says. The editor's compositor draws redact
// annotations through it, and sensitive-data redaction uses it for its redacted captures. Holds
// no state; any thread may call.
//
// Rectangles are in image pixels with the origin at the bottom-left corner.

#include "Geometry.h"
#include "ImageRef.h"
#include "RedactionStyle.h"

#include <QImage>

#include <span>

namespace zentrope::RedactionRenderer {

// Smallest cell of a pixelated redaction, and its share of the rectangle's shorter side. A
// rectangle drawn around one line of text is about as tall as the text, so its cells are half
// the text's height whatever the size, and each covers a glyph or more.
inline constexpr double minimumPixelCell = 18;
inline constexpr double pixelCellShare = 0.5;
// A pixelated cell takes its colour from a copy of the rectangle blurred this many cells wide
// (standard deviation), so no cell shows the pixels under it; a small noise, seeded by the
// covered pixels and scaled by their contrast, hides what differences remain between texts.
inline constexpr double pixelBlurCells = 1.0;
inline constexpr int pixelNoiseLevels = 12;

// The redacted copy (premultiplied RGBA, same size); the input itself when no rectangle touches
// the image; null when the image is missing or beyond the size limits, a rectangle has a
// coordinate that is not finite, or the bitmap cannot be made. Parts of rectangles outside the
// image are ignored. Every pixelated rectangle is made from the unredacted pixels; a later
// rectangle overwrites an earlier one where they overlap. The same pixels always pixelate the
// same way; a plain area stays its colour (transparent pixels come out white).
ImageRef render(const ImageRef& image, std::span<const Rect> rects, RedactionStyle style = RedactionStyle::opaque);

// The same redaction in place on a bitmap of the editor's format (RasterEffects::bitmapFormat),
// for callers that own a working copy. False, with the bitmap unchanged, for another format or a
// rectangle that is not finite. The caller checks the size limits.
bool redact(QImage& bitmap, std::span<const Rect> rects, RedactionStyle style = RedactionStyle::opaque);

} // namespace zentrope::RedactionRenderer

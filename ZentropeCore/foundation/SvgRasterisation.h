#pragma once

#include "ImageImport.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace zentrope::SvgRasterisation {

// A drawing costs time by its instructions, not its pixel size: a small file whose <use>
// elements repeat each other a million times, or that fills its canvas a hundred thousand
// times over, took most of a minute. So a drawing from a file is bounded before and while it is
// drawn: in bytes (after unpacking .svgz), in elements counted with every <use> expanded, in
// nesting, and in time, checked between bands of rows.
inline constexpr qsizetype maximumDocumentBytes = qsizetype(16) * 1024 * 1024;
inline constexpr qint64 maximumElements = 100'000;
inline constexpr int maximumDepth = 256;
inline constexpr std::chrono::milliseconds timeLimit{10'000};

// Elements of the document with every <use> expanded (saturating just above the maximum); none
// when it is not well-formed XML, nests deeper than the limit or a <use> refers to itself.
std::optional<qint64> expandedElementCount(const QByteArray& svg);

// The drawing at its own size, premultiplied ARGB on transparency. `gate` checks that size
// before any pixel memory is taken; its error is returned as it is. A drawing beyond the
// bounds is `tooComplex`, one Qt cannot read `invalid`.
std::expected<QImage, ImageImportError> rasterise(const QByteArray& data,
                                                  const std::function<std::optional<ImageImportError>(QSize)>& gate,
                                                  std::chrono::milliseconds limit = timeLimit);

} // namespace zentrope::SvgRasterisation

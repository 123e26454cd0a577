#pragma once

#include "SavedImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace zentrope {

// What a saved format means on disk and in the save sheet.
inline constexpr std::array<SavedImageFormat, 3> allSavedImageFormats{SavedImageFormat::png, SavedImageFormat::jpeg,
                                                                      SavedImageFormat::pdf};

// The extension files of the format are written with: the raw value, so JPEG is "jpeg", never "jpg".
QString fileExtension(SavedImageFormat format);
// The MIME type of the format.
QString contentType(SavedImageFormat format);
// The format pop-up's title: the raw value upper-cased, not localised.
QString popUpTitle(SavedImageFormat format);
// Case-insensitive: "png", "jpg" or "jpeg", "pdf"; anything else gives none.
std::optional<SavedImageFormat> savedImageFormatFromFileExtension(const QString& extension);

// Turns a bitmap into the bytes of a saved file.
namespace SavedImageEncoder {

// The file content of the image in the format, or none when it cannot be encoded. With oneX the
// image is first reduced to its on-screen size (pixels divided by the scale); a PDF ignores oneX
// because its page size in points already divides the pixels by the scale.
std::optional<QByteArray> data(const QImage& image, SavedImageFormat format, bool oneX = false, double scale = 1);

// The image reduced to pixels / max(scale, 1), halves rounded away from zero, each side at least 1.
// Returns the image itself (same cache key) when the size stays, and the unreduced image when the
// reduction cannot be made.
QImage resizedToOneX(const QImage& image, double scale);

// The image drawn over opaque white, in premultiplied RGBA; none when it cannot be made.
std::optional<QImage> flattenedOnWhite(const QImage& image);

} // namespace SavedImageEncoder

} // namespace zentrope

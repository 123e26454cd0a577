#pragma once

#include "ImageRef.h"

#include <QByteArray>

#include <optional>

namespace zentrope {

// A finished capture: the bitmap, the pixels per point of the screen it came from, and its PNG
// bytes, encoded once when the value is made. Immutable; copies share the bitmap and the bytes,
// so it is passed by value to background work without locking.
class ActiveCapture {
public:
    // Encodes the PNG (none when encoding fails). The scale is at least 1; a scale that is not
    // a finite number becomes 1. A null image reference becomes an empty bitmap.
    explicit ActiveCapture(ImageRef image, double scale = 1);

    // Never null. Its size in points is its size in pixels; the scale does not divide it.
    const ImageRef& image() const { return image_; }
    double scale() const { return scale_; }
    const std::optional<QByteArray>& pngData() const { return pngData_; }

    // The same bitmap (by identity), scale and PNG bytes.
    friend bool operator==(const ActiveCapture&, const ActiveCapture&) = default;

private:
    ImageRef image_;
    double scale_;
    std::optional<QByteArray> pngData_;
};

} // namespace zentrope

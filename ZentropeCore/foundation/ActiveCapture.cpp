/*
 * Normalises the image and the scale of a new capture, then encodes its PNG.
 */
#include "ActiveCapture.h"

#include "PngEncoding.h"

#include <cmath>

namespace zentrope {

namespace {

double clampedScale(double scale) { return std::isfinite(scale) && scale > 1 ? scale : 1; }

} // namespace

// The PNG is encoded from image_, not from the moved-from parameter, so image_ must stay declared
// before pngData_.
ActiveCapture::ActiveCapture(ImageRef image, double scale)
    : image_(image ? std::move(image) : makeImageRef(QImage())),
      scale_(clampedScale(scale)),
      pngData_(encodePNG(*image_)) {}

} // namespace zentrope

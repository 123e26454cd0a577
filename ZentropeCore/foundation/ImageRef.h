#pragma once

#include <QImage>

#include <memory>

namespace zentrope {

// A shared, immutable bitmap. Captures, renderings and readers pass images this way, so a
// bitmap is never copied on the way and two holders can compare images by identity.
using ImageRef = std::shared_ptr<const QImage>;

inline ImageRef makeImageRef(QImage image) { return std::make_shared<const QImage>(std::move(image)); }

} // namespace zentrope

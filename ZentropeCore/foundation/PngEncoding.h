#pragma once

#include <QByteArray>

#include <optional>

class QImage;

namespace zentrope {

// The one PNG encoder of the system: captures, the editor, pins, redaction and workflows all
// encode through it. The PNG carries the pixels, their colour space and resolution, and no
// text chunks. None for a null image or when encoding fails.
std::optional<QByteArray> encodePNG(const QImage& image);

} // namespace zentrope

#pragma once

#include "Drag.h"

#include <QByteArray>
#include <QPixmap>

#include <optional>

namespace zentrope::CaptureFileDrag {

// Drags PNG bytes out as a "drag-<UUID>.png" file of the captures folder, offered with the
// PNG and TIFF data and the copy operation only. None when the file could not be written (no
// drag took place); otherwise what the target answered.
std::optional<platform::DragOperation> run(QObject* source, const QByteArray& pngData, const QPixmap& image,
                                           QPoint hotSpot);

// Whether the target took the drag (copy, link or move).
bool completed(platform::DragOperation operation);

} // namespace zentrope::CaptureFileDrag

/*
 * Writes the PNG to a file first and then runs the platform drag, since the dragged item is built
 * from the path of that file.
 */
#include "CaptureFileDrag.h"

#include "TemporaryCaptureStore.h"

namespace zentrope::CaptureFileDrag {

std::optional<platform::DragOperation> run(QObject* source, const QByteArray& pngData, const QPixmap& image,
                                           QPoint hotSpot) {
    const std::optional<QString> path = TemporaryCaptureStore::writePNG(pngData);
    if (!path) return std::nullopt;
    return platform::Drag::current().run(source, TemporaryCaptureStore::pasteboardItem(*path, pngData), image, hotSpot);
}

// A refused or cancelled drop is an answer too, so only none counts as not completed.
bool completed(platform::DragOperation operation) { return operation != platform::DragOperation::none; }

} // namespace zentrope::CaptureFileDrag

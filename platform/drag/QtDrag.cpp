/*
 * Packs a clipboard item into Qt mime data, runs a copy-only drag that blocks until it ends, and
 * translates Qt's answer into a DragOperation.
 */
#include "QtDrag.h"

#include <QDrag>
#include <QMimeData>

namespace zentrope::platform {

QMimeData* QtDrag::mimeData(const ClipboardItem& item) {
    auto* mime = new QMimeData;
    for (const auto& [type, data] : item.representations()) mime->setData(type, data);
    return mime;
}

DragOperation QtDrag::operation(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return DragOperation::copy;
    case Qt::LinkAction: return DragOperation::link;
    case Qt::MoveAction:
    // Qt reports this when the target has moved the data itself; callers see a plain move.
    case Qt::TargetMoveAction: return DragOperation::move;
    default: return DragOperation::none;
    }
}

DragOperation QtDrag::run(QObject* source, const ClipboardItem& item, const QPixmap& image, QPoint hotSpot) {
    // QDrag deletes itself late; the source keeps it from outliving the window it came from.
    auto* drag = new QDrag(source);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(mimeData(item));
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot);
    }
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
    return operation(action);
}

} // namespace zentrope::platform

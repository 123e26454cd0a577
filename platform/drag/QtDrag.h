#pragma once

#include "Drag.h"

class QMimeData;

namespace zentrope::platform {

// Drags through QDrag with hand-built mime data (nothing converted or added by Qt).
class QtDrag final : public Drag {
public:
    DragOperation run(QObject* source, const ClipboardItem& item, const QPixmap& image, QPoint hotSpot) override;

    // The mime data a drag of the item carries; the caller owns it.
    static QMimeData* mimeData(const ClipboardItem& item);
    static DragOperation operation(Qt::DropAction action);
};

} // namespace zentrope::platform

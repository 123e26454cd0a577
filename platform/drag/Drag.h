#pragma once

#include "Clipboard.h"

#include <QPixmap>
#include <QPoint>

#include <memory>

class QObject;

namespace zentrope::platform {

// How the drop target took a drag.
enum class DragOperation { none, copy, link, move };

// Drags of data out of our windows. A drag offers the copy operation only and carries one
// item with exactly the representations given. Main thread only.
class Drag {
public:
    virtual ~Drag() = default;

    // Runs the drag from the source (a widget or window of ours) until it is dropped or
    // cancelled, showing the image with the pointer at the hot spot; returns what the target
    // answered (none when cancelled or refused).
    virtual DragOperation run(QObject* source, const ClipboardItem& item, const QPixmap& image, QPoint hotSpot) = 0;

    // The desktop's drag and drop, made on first use.
    static Drag& current();
    static void setCurrent(std::shared_ptr<Drag> drag);
};

} // namespace zentrope::platform

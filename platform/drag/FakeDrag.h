#pragma once

#include "Drag.h"

#include <vector>

namespace zentrope::platform {

// Drags for tests: keeps every item dragged and answers what the test chose.
class FakeDrag final : public Drag {
public:
    DragOperation answer = DragOperation::copy;
    std::vector<ClipboardItem> items;

    DragOperation run(QObject*, const ClipboardItem& item, const QPixmap&, QPoint) override {
        items.push_back(item);
        return answer;
    }
};

} // namespace zentrope::platform

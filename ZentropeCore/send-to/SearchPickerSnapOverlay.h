#pragma once

#include "Geometry.h"
#include "SearchPickerSnap.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace zentrope {

// The guides shown while the picker is dragged: one thin strip window per alignment line of the
// screen, dashed, the one the panel sits on in the accent colour. Strips of their own rather than
// a translucent full-screen window, so that they look the same without a compositor. They take
// no input. Main thread.
class SearchPickerSnapOverlay {
public:
    SearchPickerSnapOverlay();
    ~SearchPickerSnapOverlay();

    // Shows the guides of the result on the screen, just below the panel.
    void update(const Rect& screenFrame, const SearchPickerSnap::Result& snap, QWidget* below);
    void hide(bool animated = true);
    bool isVisible() const { return visible_; }

    static constexpr int stripWidth = 4;

private:
    std::vector<std::unique_ptr<QWidget>> strips_;
    bool visible_ = false;
    int fadeOutGeneration_ = 0;
};

} // namespace zentrope

#pragma once

#include <functional>
#include <memory>

namespace zentrope {

// The small panel that runs beside a scrolling capture and offers Stop (and Esc).
class ScrollingProgressPanelControlling {
public:
    virtual ~ScrollingProgressPanelControlling() = default;
    virtual void setOnStop(std::function<void()> onStop) = 0;
    virtual void show() = 0;
    // Removes its key monitors and closes it.
    virtual void close() = 0;
    // True brings the panel back to the front without activating; false orders it out.
    virtual void setCaptureInteractionVisible(bool visible) = 0;

    // The floating panel with Stop and Esc.
    static std::unique_ptr<ScrollingProgressPanelControlling> live();
};

} // namespace zentrope

#pragma once

#include "Geometry.h"
#include "WindowSelection.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

// One interactive selection over the desktop: an area drag or a window pick. Each completion
// is called exactly once, on the main thread, with none when the person cancelled.
class SelectionOverlaying {
public:
    virtual ~SelectionOverlaying() = default;

    // Area selection; a click on one of `windows` (front to back) picks its frame. The rectangle
    // is in global points.
    virtual void begin(const std::vector<WindowSelection>& windows, std::function<void(std::optional<Rect>)> completion) = 0;
    virtual void beginWindowSelection(const std::vector<WindowSelection>& windows,
                                      std::function<void(std::optional<WindowSelection>)> completion) = 0;
    // Ends an open selection as cancelled.
    virtual void cancel() = 0;

    // An overlay over every display of the desktop.
    static std::unique_ptr<SelectionOverlaying> live();
};

} // namespace zentrope

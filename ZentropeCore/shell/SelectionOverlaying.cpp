/*
 * Puts a SelectionOverlayController behind the SelectionOverlaying interface, with live() handing
 * the caller sole ownership of a new one.
 */
#include "SelectionOverlaying.h"

#include "SelectionOverlayController.h"
#include "SelectionOverlayView.h"
#include "SelectionOverlayWindow.h"
#include "WindowSelectionOverlayView.h"

namespace zentrope {

namespace {

class LiveSelectionOverlay final : public SelectionOverlaying {
public:
    void begin(const std::vector<WindowSelection>& windows, std::function<void(std::optional<Rect>)> completion) override {
        controller_.begin(windows, std::move(completion));
    }
    void beginWindowSelection(const std::vector<WindowSelection>& windows,
                              std::function<void(std::optional<WindowSelection>)> completion) override {
        controller_.beginWindowSelection(windows, std::move(completion));
    }
    void cancel() override { controller_.cancel(); }

private:
    // Area and window selection share this one controller, so cancel() needs no record of which of
    // the two was begun. It is destroyed with the wrapper.
    SelectionOverlayController controller_;
};

} // namespace

std::unique_ptr<SelectionOverlaying> SelectionOverlaying::live() {
    return std::make_unique<LiveSelectionOverlay>();
}

} // namespace zentrope

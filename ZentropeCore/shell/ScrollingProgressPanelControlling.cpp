/*
 * Adapts ScrollingCaptureProgressPanel to the ScrollingProgressPanelControlling interface: live()
 * gives the caller a new wrapper that holds its panel by value and forwards each call to it, so
 * the panel is destroyed together with the wrapper.
 */
#include "ScrollingProgressPanelControlling.h"

#include "ScrollingCaptureProgressPanel.h"

namespace zentrope {

namespace {

class LiveScrollingProgressPanel final : public ScrollingProgressPanelControlling {
public:
    void setOnStop(std::function<void()> onStop) override { panel_.onStop = std::move(onStop); }
    void show() override { panel_.show(); }
    void close() override { panel_.close(); }
    void setCaptureInteractionVisible(bool visible) override { panel_.setCaptureInteractionVisible(visible); }

private:
    ScrollingCaptureProgressPanel panel_;
};

} // namespace

std::unique_ptr<ScrollingProgressPanelControlling> ScrollingProgressPanelControlling::live() {
    return std::make_unique<LiveScrollingProgressPanel>();
}

} // namespace zentrope

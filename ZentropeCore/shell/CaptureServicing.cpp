#include "CaptureServicing.h"

namespace zentrope {

namespace {

class LiveCaptureService final : public CaptureServicing {
public:
    void captureFullDisplay(Completion completion) override { service_.captureFullDisplay(std::move(completion)); }
    void captureArea(const AreaSelection& selection, Completion completion) override {
        service_.captureArea(selection, std::move(completion));
    }
    void captureWindow(const WindowSelection& selection, Completion completion) override {
        service_.captureWindow(selection, std::move(completion));
    }
    void captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                          ScrollingCompletion completion) override {
        service_.captureScrolling(maximumHeight, std::move(onScrollInteractionChanged), std::move(completion));
    }
    void availableWindowSelections(WindowSelectionsCompletion completion) override {
        service_.availableWindowSelections(std::move(completion));
    }
    void cancel() override { service_.cancel(); }

private:
    CaptureService service_;
};

} // namespace

std::shared_ptr<CaptureServicing> CaptureServicing::live() {
    return std::make_shared<LiveCaptureService>();
}

} // namespace zentrope

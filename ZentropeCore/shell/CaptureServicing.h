#pragma once

#include "CaptureService.h"

#include <memory>

namespace zentrope {

// What the application asks of the still-capture service, so that its commands run in tests
// over a scripted service. Completions may come on any thread; the application moves every
// one of them to the main queue before it touches its state.
class CaptureServicing {
public:
    using Completion = CaptureService::Completion;
    using ScrollingCompletion = CaptureService::ScrollingCompletion;
    using WindowSelectionsCompletion = CaptureService::WindowSelectionsCompletion;

    virtual ~CaptureServicing() = default;

    virtual void captureFullDisplay(Completion completion) = 0;
    virtual void captureArea(const AreaSelection& selection, Completion completion) = 0;
    virtual void captureWindow(const WindowSelection& selection, Completion completion) = 0;
    virtual void captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                                  ScrollingCompletion completion) = 0;
    virtual void availableWindowSelections(WindowSelectionsCompletion completion) = 0;
    virtual void cancel() = 0;

    // The application's own service over the desktop's grabber and window list.
    static std::shared_ptr<CaptureServicing> live();
};

} // namespace zentrope

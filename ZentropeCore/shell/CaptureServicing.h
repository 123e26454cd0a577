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
    using Ticket = CaptureService::Ticket;

    virtual ~CaptureServicing() = default;

    virtual Ticket captureFullDisplay(Completion completion) = 0;
    virtual Ticket captureArea(const AreaSelection& selection, Completion completion) = 0;
    virtual Ticket captureWindow(const WindowSelection& selection, Completion completion) = 0;
    virtual Ticket captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                                    ScrollingCompletion completion) = 0;
    virtual void availableWindowSelections(WindowSelectionsCompletion completion) = 0;
    virtual void cancel() = 0;
    virtual void cancel(Ticket ticket) = 0;
    virtual void cancelScrolling() = 0;

    // A service over the desktop's grabber and window list: the application's own, or an
    // agent's, whose captures wait for the person's.
    static std::shared_ptr<CaptureServicing> live(CaptureService::Requester requester = CaptureService::Requester::person);
};

} // namespace zentrope

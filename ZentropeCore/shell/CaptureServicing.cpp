/*
 * Forwards each request of the abstract interface to one concrete capture service, so callers
 * depend on the interface alone. Tickets come straight back from that service, and completions are
 * moved on to it unwrapped, so nothing here changes the thread they arrive on.
 */
#include "CaptureServicing.h"

namespace zentrope {

namespace {

class LiveCaptureService final : public CaptureServicing {
public:
    // The requester is settled at construction, so captures for a person and for an agent need
    // separate instances.
    explicit LiveCaptureService(CaptureService::Requester requester) : service_(requester) {}
    Ticket captureFullDisplay(Completion completion) override { return service_.captureFullDisplay(std::move(completion)); }
    Ticket captureArea(const AreaSelection& selection, Completion completion) override {
        return service_.captureArea(selection, std::move(completion));
    }
    Ticket captureWindow(const WindowSelection& selection, Completion completion) override {
        return service_.captureWindow(selection, std::move(completion));
    }
    Ticket captureScrolling(int maximumHeight, std::function<void(bool)> onScrollInteractionChanged,
                            ScrollingCompletion completion) override {
        return service_.captureScrolling(maximumHeight, std::move(onScrollInteractionChanged), std::move(completion));
    }
    void availableWindowSelections(WindowSelectionsCompletion completion) override {
        service_.availableWindowSelections(std::move(completion));
    }
    void cancel() override { service_.cancel(); }
    void cancel(Ticket ticket) override { service_.cancel(ticket); }
    void cancelScrolling() override { service_.cancelScrolling(); }

private:
    // Held by value, so the service goes away with the last shared owner of this adapter.
    CaptureService service_;
};

} // namespace

std::shared_ptr<CaptureServicing> CaptureServicing::live(CaptureService::Requester requester) {
    return std::make_shared<LiveCaptureService>(requester);
}

} // namespace zentrope

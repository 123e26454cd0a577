/*
 * Puts a concrete window hider behind the abstract interface by plain forwarding; each call of the
 * factory makes a new hider object.
 */
#include "CaptureWindowHiding.h"

#include "CaptureWindowHider.h"

namespace zentrope {

namespace {

class LiveCaptureWindowHider final : public CaptureWindowHiding {
public:
    void hide() override { hider_.hide(); }
    void restore() override { hider_.restore(); }

private:
    CaptureWindowHider hider_;
};

} // namespace

std::shared_ptr<CaptureWindowHiding> CaptureWindowHiding::live() {
    return std::make_shared<LiveCaptureWindowHider>();
}

} // namespace zentrope

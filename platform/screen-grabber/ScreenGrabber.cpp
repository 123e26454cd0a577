/*
 * Binds the abstract grabber to the XCB one through SharedService, and gives window closing a
 * default that waits for no redraw.
 */
#include "ScreenGrabber.h"

#include "XcbScreenGrabber.h"

#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<ScreenGrabber> ScreenGrabber::shared() {
    return SharedService<ScreenGrabber, XcbScreenGrabber>::get();
}

void ScreenGrabber::closeWindows(const QRegion&, std::function<void()> close, std::function<void()> then) {
    close();
    then();
}

void ScreenGrabber::setShared(std::shared_ptr<ScreenGrabber> grabber) {
    // The template arguments must match those in shared(): another pair would name a different
    // class.
    SharedService<ScreenGrabber, XcbScreenGrabber>::set(std::move(grabber));
}

} // namespace zentrope::platform

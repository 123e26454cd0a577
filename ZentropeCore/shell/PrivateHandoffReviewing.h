#pragma once

#include <functional>

namespace zentrope {

// The Private Handoff review window over one capture.
class PrivateHandoffReviewing {
public:
    virtual ~PrivateHandoffReviewing() = default;
    // Shows the window and starts the scan.
    virtual void showReview() = 0;
    // Shows the window and makes it key and front.
    virtual void showWindow() = 0;
    virtual void close() = 0;

    // Called once when the window closes.
    std::function<void()> onClose;
};

} // namespace zentrope

#pragma once

#include <memory>

namespace zentrope {

// Keeps the application's own windows out of the way while a capture is chosen and taken.
class CaptureWindowHiding {
public:
    virtual ~CaptureWindowHiding() = default;
    // Hides the application's visible windows; ignored while already hiding.
    virtual void hide() = 0;
    // Gives the hidden windows back their look; ignored unless hiding.
    virtual void restore() = 0;

    // Over the application's own top-level windows.
    static std::shared_ptr<CaptureWindowHiding> live();
};

} // namespace zentrope

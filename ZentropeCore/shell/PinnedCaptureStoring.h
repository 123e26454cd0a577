#pragma once

#include "ImageRef.h"

class QWidget;

namespace zentrope {

// The open pins: captures kept above other windows.
class PinnedCaptureStoring {
public:
    virtual ~PinnedCaptureStoring() = default;
    // Opens a pin near the source window (or centred on a screen); false when none could be shown.
    virtual bool pin(const ImageRef& image, double backingScaleFactor, QWidget* near) = 0;
    virtual void closeAll() = 0;
};

} // namespace zentrope

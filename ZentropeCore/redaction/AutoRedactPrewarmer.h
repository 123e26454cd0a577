#pragma once

#include <QImage>

namespace zentrope {

// Prepares text recognition before the first scan of a capture.
class AutoRedactPrewarmer {
public:
    // 640 × 128 white pixels with "Zentrope Auto Redact 12345" in black, its baseline starting
    // 24 pixels from the left and 48 from the bottom: one untiled recognition. Any thread.
    static QImage syntheticTextImage();
};

} // namespace zentrope

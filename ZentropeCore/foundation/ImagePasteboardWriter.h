#pragma once

#include "Clipboard.h"

#include <QByteArray>

namespace zentrope {

// The clipboard item of every copied image: exactly one representation, the PNG bytes the
// caller already holds, offered unchanged. No TIFF or other type is added, nothing converted.
class ImagePasteboardWriter {
public:
    static platform::ClipboardItem item(const QByteArray& pngData);

    // Replaces the clipboard's contents with the one item; false when the clipboard did not take
    // it (the previous contents then stay).
    static bool copy(const QByteArray& pngData, platform::Clipboard& clipboard = platform::Clipboard::general());
};

} // namespace zentrope

#include "ImagePasteboardWriter.h"

namespace zentrope {

platform::ClipboardItem ImagePasteboardWriter::item(const QByteArray& pngData) {
    return platform::ClipboardItem(platform::ClipboardType::png, pngData);
}

bool ImagePasteboardWriter::copy(const QByteArray& pngData, platform::Clipboard& clipboard) {
    // Writing replaces the whole clipboard in one step: clearing first would leave it empty
    // for a moment, and empty for good when the write is refused.
    clipboard.writeItems({item(pngData)});
    // Taken means the clipboard now offers these very bytes (on X11: we own the selection).
    const std::vector<platform::ClipboardItem> items = clipboard.items();
    return !items.empty() && items.front().data(platform::ClipboardType::png) == pngData;
}

} // namespace zentrope

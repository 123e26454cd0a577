#include "ImagePasteboardWriter.h"

namespace zentrope {

platform::ClipboardItem ImagePasteboardWriter::item(const QByteArray& pngData) {
    return platform::ClipboardItem(platform::ClipboardType::png, pngData);
}

void ImagePasteboardWriter::copy(const QByteArray& pngData, platform::Clipboard& clipboard) {
    // Writing replaces the whole clipboard in one step: clearing first would leave it empty
    // for a moment, and empty for good when the write is refused.
    clipboard.writeItems({item(pngData)});
}

} // namespace zentrope

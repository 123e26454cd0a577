/*
 * Wraps PNG bytes in a single clipboard item and hands that item over as the clipboard's whole new
 * contents.
 */
#include "ImagePasteboardWriter.h"

namespace zentrope {

platform::ClipboardItem ImagePasteboardWriter::item(const QByteArray& pngData) {
    return platform::ClipboardItem(platform::ClipboardType::png, pngData);
}

bool ImagePasteboardWriter::copy(const QByteArray& pngData, platform::Clipboard& clipboard) {
    return clipboard.replaceContents({item(pngData)});
}

} // namespace zentrope

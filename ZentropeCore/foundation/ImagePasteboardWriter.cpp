#include "ImagePasteboardWriter.h"

namespace zentrope {

platform::ClipboardItem ImagePasteboardWriter::item(const QByteArray& pngData) {
    return platform::ClipboardItem(platform::ClipboardType::png, pngData);
}

void ImagePasteboardWriter::copy(const QByteArray& pngData, platform::Clipboard& clipboard) {
    clipboard.clearContents();
    clipboard.writeItems({item(pngData)});
}

} // namespace zentrope

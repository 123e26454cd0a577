#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zentrope::platform {

void QtClipboard::clearContents() { QGuiApplication::clipboard()->clear(); }

void QtClipboard::writeItems(const std::vector<ClipboardItem>& items) {
    auto* mime = new QMimeData;
    for (const ClipboardItem& item : items) {
        for (const auto& [type, data] : item.representations()) {
            if (mime->hasFormat(type)) continue;
            // Text goes in as text too, so that the usual targets (UTF8_STRING, STRING, text/plain)
            // are offered: terminals and xclip ask for those, not for the charset-qualified type.
            if (type == ClipboardType::plainText && !mime->hasText()) mime->setText(QString::fromUtf8(data));
            mime->setData(type, data);
        }
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::vector<ClipboardItem> QtClipboard::items() const {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return {};
    ClipboardItem item;
    for (const QString& format : mime->formats()) item.set(format, mime->data(format));
    if (item.isEmpty()) return {};
    return {item};
}

} // namespace zentrope::platform

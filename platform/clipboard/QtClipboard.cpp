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
            // Text goes in as text too, so that the usual targets (UTF8_STRING, STRING, TEXT,
            // text/plain) are offered: terminals and xclip ask for those, not for the
            // charset-qualified type. hasText() would be true for an item with URLs, and Qt then
            // serves those targets the URLs: a terminal would paste "file://" addresses.
            if (type == ClipboardType::plainText && !mime->hasFormat(QStringLiteral("text/plain")))
                mime->setText(QString::fromUtf8(data));
            mime->setData(type, data);
        }
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

void QtClipboard::writeSelectionText(const QString& text) {
    if (QGuiApplication::clipboard()->supportsSelection()) QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

std::optional<QString> QtClipboard::selectionText() const {
    if (!QGuiApplication::clipboard()->supportsSelection()) return std::nullopt;
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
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

#include "Clipboard.h"

#include "QtClipboard.h"

#include "SharedService.h"

namespace zentrope::platform {

void ClipboardItem::set(const QString& type, QByteArray data) {
    for (auto& [t, d] : representations_) {
        if (t == type) {
            d = std::move(data);
            return;
        }
    }
    representations_.emplace_back(type, std::move(data));
}

std::optional<QByteArray> ClipboardItem::data(const QString& type) const {
    for (const auto& [t, d] : representations_)
        if (t == type) return d;
    return std::nullopt;
}

QStringList ClipboardItem::types() const {
    QStringList list;
    for (const auto& rep : representations_) list.append(rep.first);
    return list;
}

void Clipboard::writeText(const QString& text) {
    writeItems({ClipboardItem(ClipboardType::plainText, text.toUtf8())});
}

Clipboard& Clipboard::general() {
    return *SharedService<Clipboard, QtClipboard>::get();
}

void Clipboard::setGeneral(std::shared_ptr<Clipboard> clipboard) {
    SharedService<Clipboard, QtClipboard>::set(std::move(clipboard));
}

} // namespace zentrope::platform

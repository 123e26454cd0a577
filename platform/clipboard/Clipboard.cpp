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

namespace {

// The bytes as a reader compares them: Qt hands an address list back in its own form, every
// line ended by CR LF, whatever line ends it was given.
QByteArray comparable(const QString& type, const QByteArray& data) {
    if (type != ClipboardType::uriList) return data;
    QByteArray lines = data;
    lines.replace("\r\n", "\n");
    return lines.trimmed();
}

// Whether the items offer the representation, the first data of a type counting as its data
// (as one X11 selection offers several items).
bool offers(const std::vector<ClipboardItem>& items, const QString& type, const QByteArray& data) {
    for (const ClipboardItem& item : items)
        if (const std::optional<QByteArray> offered = item.data(type))
            return comparable(type, *offered) == comparable(type, data);
    return false;
}

} // namespace

bool Clipboard::replaceContents(const std::vector<ClipboardItem>& items) {
    writeItems(items);
    const std::vector<ClipboardItem> offered = this->items();
    bool any = false;
    for (const ClipboardItem& item : items) {
        for (const auto& [type, data] : item.representations()) {
            // A later item's data of a type offered already is not what the clipboard holds.
            if (!offers(items, type, data)) continue;
            if (!offers(offered, type, data)) return false;
            any = true;
        }
    }
    return any;
}

bool Clipboard::writeText(const QString& text) {
    return replaceContents({ClipboardItem(ClipboardType::plainText, text.toUtf8())});
}

Clipboard& Clipboard::general() {
    return *SharedService<Clipboard, QtClipboard>::get();
}

void Clipboard::setGeneral(std::shared_ptr<Clipboard> clipboard) {
    SharedService<Clipboard, QtClipboard>::set(std::move(clipboard));
}

} // namespace zentrope::platform

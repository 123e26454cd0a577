#include "Clipboard.h"

#include "QtClipboard.h"

#include <QMutex>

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

namespace {
QMutex generalMutex;
std::shared_ptr<Clipboard>& generalSlot() {
    static std::shared_ptr<Clipboard> slot;
    return slot;
}
} // namespace

Clipboard& Clipboard::general() {
    QMutexLocker lock(&generalMutex);
    auto& slot = generalSlot();
    if (!slot) slot = std::make_shared<QtClipboard>();
    return *slot;
}

void Clipboard::setGeneral(std::shared_ptr<Clipboard> clipboard) {
    QMutexLocker lock(&generalMutex);
    generalSlot() = std::move(clipboard);
}

} // namespace zentrope::platform

/*
 * Stores the picker's memories and window position in the user defaults. All workflows share one
 * encoded value, so a change to one reads the whole map, alters it and writes it back. Values of
 * an unexpected type read as if nothing had been stored.
 */
#include "SendToSettings.h"

#include "UserDefaults.h"
#include "ZentropePreferencesStore.h"

#include <QVariantList>

namespace zentrope {

// Without defaults passed in, the application's standard preferences are used.
SendToSettings::SendToSettings(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : ZentropePreferencesStore::standard().defaults()) {}

// Upper case without braces is the form of the stored keys; lookups and the set given to
// pruneSendToMemory must use the same.
QString SendToSettings::uuidString(const QUuid& workflow) { return workflow.toString(QUuid::WithoutBraces).toUpper(); }

std::map<QString, SendToMemory> SendToSettings::allSendToMemory() const {
    const QVariant stored = defaults_->value(sendToMemoryKey);
    if (stored.typeId() != QMetaType::QByteArray) return {};
    return SendToMemory::decodeAll(stored.toByteArray());
}

void SendToSettings::store(const std::map<QString, SendToMemory>& memories) {
    defaults_->setValue(sendToMemoryKey, SendToMemory::encodeAll(memories));
}

SendToMemory SendToSettings::sendToMemory(const QUuid& workflow) const {
    const auto memories = allSendToMemory();
    const auto it = memories.find(uuidString(workflow));
    // An unknown workflow gets an empty memory, with no chip and no recents.
    return it == memories.end() ? SendToMemory{} : it->second;
}

void SendToSettings::setSendToMemory(const SendToMemory& memory, const QUuid& workflow) {
    auto memories = allSendToMemory();
    memories[uuidString(workflow)] = memory;
    store(memories);
}

void SendToSettings::pruneSendToMemory(const QSet<QString>& keeping) {
    auto memories = allSendToMemory();
    const std::size_t before = memories.size();
    // Drops every workflow not in the set, so an empty set clears them all. The size comparison
    // below avoids a write when nothing was removed.
    std::erase_if(memories, [&](const auto& entry) { return !keeping.contains(entry.first); });
    if (memories.size() != before) store(memories);
}

std::optional<Point> SendToSettings::sendToWindowPosition() const {
    const QVariant stored = defaults_->value(sendToWindowPositionKey);
    if (stored.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList values = stored.toList();
    if (values.size() != 2) return std::nullopt;
    for (const QVariant& value : values) {
        const int type = value.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::ULongLong) return std::nullopt;
    }
    return Point{values[0].toDouble(), values[1].toDouble()};
}

void SendToSettings::setSendToWindowPosition(const std::optional<Point>& topLeft) {
    if (!topLeft) {
        // Removing the value, rather than storing an empty one, makes the next read return no
        // position.
        defaults_->removeValue(sendToWindowPositionKey);
        return;
    }
    defaults_->setValue(sendToWindowPositionKey, QVariantList{topLeft->x, topLeft->y});
}

} // namespace zentrope

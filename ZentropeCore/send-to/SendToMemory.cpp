/*
 * Keeps a workflow's recent keys in order and converts all workflows' memories to and from one
 * JSON document. Reading goes from the whole document to single entries, and a document that
 * cannot be read gives an empty map rather than an error.
 */
#include "SendToMemory.h"

#include <nlohmann/json.hpp>

namespace zentrope {

namespace {

using json = nlohmann::json;
// 4,194,304 bytes; anything larger is not parsed at all and reads as no memories.
constexpr qsizetype storedSizeLimit = 4 * 1024 * 1024;

std::optional<SendToMemory> decode(const json& value) {
    if (!value.is_object()) return std::nullopt;
    SendToMemory memory;
    // A missing or null chip means none was remembered, but a chip of the wrong type or an unknown
    // number rejects the entire entry, recents included.
    if (const auto chip = value.find("chip"); chip != value.end() && !chip->is_null()) {
        if (!chip->is_number_integer()) return std::nullopt;
        memory.chip = SendToTarget::kindFromRawValue(chip->get<std::int64_t>());
        if (!memory.chip) return std::nullopt;
    }
    const auto recents = value.find("recents");
    if (recents == value.end() || !recents->is_array()) return std::nullopt;
    for (const json& key : *recents) {
        if (!key.is_string()) return std::nullopt;
        memory.recents << QString::fromStdString(key.get<std::string>());
    }
    return memory;
}

} // namespace

void SendToMemory::remember(const QString& key) {
    // Removing before prepending keeps each key unique: remembering b in [a, b] gives [b, a].
    recents.removeAll(key);
    recents.prepend(key);
    if (recents.size() > recentLimit) recents.resize(recentLimit);
}

std::map<QString, SendToMemory> SendToMemory::decodeAll(const QByteArray& data) {
    std::map<QString, SendToMemory> memories;
    if (data.size() > storedSizeLimit) return memories;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const json root = json::parse(data.begin(), data.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return memories;
    for (const auto& [workflow, value] : root.items()) {
        if (auto memory = decode(value)) memories.emplace(QString::fromStdString(workflow), std::move(*memory));
    }
    return memories;
}

QByteArray SendToMemory::encodeAll(const std::map<QString, SendToMemory>& memories) {
    json root = json::object();
    for (const auto& [workflow, memory] : memories) {
        json value = json::object();
        if (memory.chip) value["chip"] = int(*memory.chip);
        json recents = json::array();
        for (const QString& key : memory.recents) recents.push_back(key.toStdString());
        // Written even when empty, because decode rejects an entry that has no recents array.
        value["recents"] = std::move(recents);
        root[workflow.toStdString()] = std::move(value);
    }
    return QByteArray::fromStdString(root.dump());
}

} // namespace zentrope

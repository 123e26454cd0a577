#pragma once

#include "SendToTarget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace zentrope {

// What one workflow remembers of its Send to picker: the category chip it was last on and the
// memory keys of its recent targets, newest first.
struct SendToMemory {
    static constexpr qsizetype recentLimit = 5;

    std::optional<SendToTarget::Kind> chip{};
    QStringList recents{};

    // Moves the key to the front, keeping at most five.
    void remember(const QString& key);

    friend bool operator==(const SendToMemory&, const SendToMemory&) = default;

    // The stored form: a JSON object from workflow identifier to {"chip"?: 0|1, "recents": [..]}.
    // Entries are read one by one: an entry that does not read is dropped, the others stay.
    static std::map<QString, SendToMemory> decodeAll(const QByteArray& data);
    static QByteArray encodeAll(const std::map<QString, SendToMemory>& memories);
};

} // namespace zentrope

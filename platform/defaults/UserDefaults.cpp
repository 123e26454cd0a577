/*
 * Holds what the domains share: the process-wide standard domain, the reporting of failed writes
 * and the normalising of values. The standard domain is made at its first use unless one was set
 * before, under a mutex of its own. A domain normalises a value before keeping it and passes the
 * outcome of a write to wrote(), which decides whether the handler hears of it.
 */
#include "UserDefaults.h"

#include "JsonDefaultsCoding.h"
#include "JsonFileUserDefaults.h"

#include <QMutex>
#include <QStandardPaths>

namespace zentrope::platform {

namespace {
QMutex standardMutex;
// Callers hold standardMutex for as long as they use the returned reference.
std::shared_ptr<UserDefaults>& standardSlot() {
    static std::shared_ptr<UserDefaults> slot;
    return slot;
}
} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    QMutexLocker lock(&standardMutex);
    auto& slot = standardSlot();
    if (!slot) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        slot = std::make_shared<JsonFileUserDefaults>(folder + QStringLiteral("/" ZENTROPE_BUNDLE_ID "/defaults.json"));
    }
    return slot;
}

// Setting null makes the next standard() create the JSON file domain again.
void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    QMutexLocker lock(&standardMutex);
    standardSlot() = std::move(defaults);
}

void UserDefaults::setOnWriteFailure(std::function<void(const QString&)> handler) {
    std::lock_guard lock(writeMutex_);
    onWriteFailure_ = std::move(handler);
}

void UserDefaults::wrote(const std::optional<QString>& failure) const {
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(writeMutex_);
        // True only when a success turns into a failure: of fail, fail, success, fail, the first
        // and the last are reported.
        const bool first = failure && !failing_;
        failing_ = failure.has_value();
        if (first) handler = onWriteFailure_;
    }
    // Called after the lock is released, so a handler may itself change a setting or replace the
    // handler without deadlock.
    if (handler) handler(*failure);
}

QVariant UserDefaults::normalised(const QVariant& value) { return normalised(value, 1); }

// `level` is the nesting level an array or dictionary here would have below the domain.
QVariant UserDefaults::normalised(const QVariant& value, int level) {
    const bool container = value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap ||
                           value.typeId() == QMetaType::QStringList;
    if (container && level > JsonDefaultsCoding::maximumDepth) return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& v : value.toList()) {
            const QVariant n = normalised(v, level + 1);
            // One element that cannot be stored rejects the whole array, so no value is kept with
            // parts silently missing. Dictionaries follow the same rule.
            if (!n.isValid()) return {};
            list.append(n);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            const QVariant n = normalised(it.value(), level + 1);
            if (!n.isValid()) return {};
            map.insert(it.key(), n);
        }
        return map;
    }
    default:
        return {};
    }
}

} // namespace zentrope::platform

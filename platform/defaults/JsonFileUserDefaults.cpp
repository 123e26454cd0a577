#include "JsonFileUserDefaults.h"

#include "ZentropeLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace zentrope::platform {

ZENTROPE_LOGGING_CATEGORY(lcDefaults, "defaults")

namespace {

using nlohmann::json;

const char* const kDataKey = "$data";

QVariant fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return QVariant(j.get<bool>());
    case json::value_t::number_integer:
        return QVariant(static_cast<qlonglong>(j.get<std::int64_t>()));
    case json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
            return QVariant(static_cast<qlonglong>(u));
        return QVariant(static_cast<qulonglong>(u));
    }
    case json::value_t::number_float:
        return QVariant(j.get<double>());
    case json::value_t::string:
        return QVariant(QString::fromStdString(j.get<std::string>()));
    case json::value_t::array: {
        QVariantList list;
        for (const json& e : j) list.append(fromJson(e));
        return list;
    }
    case json::value_t::object: {
        if (j.size() == 1 && j.contains(kDataKey) && j[kDataKey].is_string()) {
            const std::string b64 = j[kDataKey].get<std::string>();
            return QVariant(QByteArray::fromBase64(QByteArray::fromStdString(b64)));
        }
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

json toJson(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::ULongLong:
        return static_cast<std::uint64_t>(v.toULongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().toStdString();
    case QMetaType::QByteArray:
        return json{{kDataKey, v.toByteArray().toBase64().toStdString()}};
    case QMetaType::QVariantList: {
        json a = json::array();
        for (const QVariant& e : v.toList()) a.push_back(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        json o = json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) o[it.key().toStdString()] = toJson(it.value());
        return o;
    }
    default:
        return nullptr;
    }
}

} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(QString path) : path_(std::move(path)) { load(); }

void JsonFileUserDefaults::load() {
    QFile file(path_);
    if (!file.exists()) return;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    json parsed = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
        values_ = fromJson(parsed).toMap();
        return;
    }
    // Keep the unreadable file for the user instead of overwriting it with the next change.
    const QString aside = path_ + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    file.close();
    if (QFile::rename(path_, aside))
        qCWarning(lcDefaults).noquote() << "Unreadable settings file kept as" << aside;
    else
        qCWarning(lcDefaults).noquote() << "Unreadable settings file" << path_;
}

void JsonFileUserDefaults::save() const {
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    json root = json::object();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) root[it.key().toStdString()] = toJson(it.value());
    const std::string text = root.dump(2);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults).noquote() << "Cannot write settings file" << path_;
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.write("\n", 1);
    if (!file.commit()) qCWarning(lcDefaults).noquote() << "Cannot write settings file" << path_;
}

QVariant JsonFileUserDefaults::value(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

void JsonFileUserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    const QVariant stored = normalised(value);
    if (!stored.isValid()) return;
    QMutexLocker lock(&mutex_);
    values_.insert(key, stored);
    save();
}

void JsonFileUserDefaults::removeValue(const QString& key) {
    QMutexLocker lock(&mutex_);
    if (values_.remove(key) > 0) save();
}

QStringList JsonFileUserDefaults::keys() const {
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

} // namespace zentrope::platform

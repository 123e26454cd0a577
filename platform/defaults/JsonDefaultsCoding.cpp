#include "JsonDefaultsCoding.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace zentrope::platform::JsonDefaultsCoding {

namespace {

using nlohmann::json;

const char* const kDataKey = "$data";

struct TooDeep {};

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
        return QVariant(QString::fromStdString(j.get_ref<const std::string&>()));
    case json::value_t::array: {
        QVariantList list;
        for (const json& e : j) list.append(fromJson(e));
        return list;
    }
    case json::value_t::object: {
        if (j.size() == 1 && j.contains(kDataKey) && j[kDataKey].is_string()) {
            const std::string& b64 = j[kDataKey].get_ref<const std::string&>();
            return QVariant(QByteArray::fromBase64(QByteArray::fromStdString(b64)));
        }
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it) map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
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

std::optional<QVariantMap> decode(const QByteArray& text) {
    // The parser itself keeps its own stack, but turning values into variants recurses: stop
    // at the first container deeper than the limit (the top-level object is depth 1 when open).
    const json::parser_callback_t bound = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth > maximumDepth)
            throw TooDeep{};
        return true;
    };
    json parsed;
    try {
        parsed = json::parse(text.constBegin(), text.constEnd(), bound, /*allow_exceptions=*/false);
    } catch (const TooDeep&) {
        return std::nullopt;
    }
    if (!parsed.is_object()) return std::nullopt;
    return fromJson(parsed).toMap();
}

QByteArray encode(const QVariantMap& values) {
    json root = json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it) root[it.key().toStdString()] = toJson(it.value());
    QByteArray text = QByteArray::fromStdString(root.dump(2));
    text += '\n';
    return text;
}

} // namespace zentrope::platform::JsonDefaultsCoding

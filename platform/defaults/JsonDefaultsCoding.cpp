/*
 * Converts a settings map to JSON text and back. Reading parses under a depth limit first and only
 * then turns the JSON into variants by recursion, so the limit also bounds that recursion. For
 * text the strict path refuses, a repair pass replaces unreadable bytes inside strings and notes
 * which top-level settings held them; the repaired text goes through the same strict path, and
 * those settings are then dropped from the result. Writing relies on the caller for value kinds
 * and depth.
 */
#include "JsonDefaultsCoding.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace zentrope::platform::JsonDefaultsCoding {

namespace {

using nlohmann::json;

const char* const kDataKey = "$data";

// Thrown from the parser callback to abandon the parse; returning false there would only drop the
// value and read on.
struct TooDeep {};

QVariant fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return QVariant(j.get<bool>());
    case json::value_t::number_integer:
        return QVariant(static_cast<qlonglong>(j.get<std::int64_t>()));
    case json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        // The parser gives non-negative integers as unsigned. Those that fit become signed, so 5
        // and -5 have the same kind; only values above 9223372036854775807 stay unsigned.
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
        // Only an object with this single member, holding a string, is data; with a second member
        // it stays a dictionary.
        if (j.size() == 1 && j.contains(kDataKey) && j[kDataKey].is_string()) {
            const std::string& b64 = j[kDataKey].get_ref<const std::string&>();
            return QVariant(QByteArray::fromBase64(QByteArray::fromStdString(b64)));
        }
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it) map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    // A JSON null becomes an invalid QVariant.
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
        // The inner braces hold a name and a value, which makes this an object and not an array.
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
    // Kinds are matched exactly: even a 32-bit int ends here and is written as null, so values
    // must be normalised beforehand.
    default:
        return nullptr;
    }
}

// The length of the well-formed UTF-8 sequence at the start of the bytes (Unicode's table of
// well-formed byte sequences, as the parser reads them); 0 when it is not one.
int sequenceLength(const unsigned char* bytes, qsizetype available) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return 1;
    int length = 0;
    // Only the second byte can have a narrower range. It rules out overlong forms (E0 80 80 fails,
    // as 80 is below A0), surrogates after ED and values above U+10FFFF after F4.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else return 0;
    if (available < length) return 0;
    for (int i = 1; i < length; ++i) {
        if (bytes[i] < low || bytes[i] > high) return 0;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// The text with every byte that cannot be read inside a string replaced by U+FFFD, and the
// raw names (as written, quotes included) of the top-level settings that held one.
struct Mended {
    QByteArray text;
    QList<QByteArray> keys;
};

// Copies the string that starts at the quote at `i` (which moves past its end), each byte that
// cannot be read replaced by U+FFFD; whether there was one.
bool mendString(const QByteArray& text, qsizetype& i, QByteArray& out) {
    static const QByteArray replacement = QByteArrayLiteral("\xEF\xBF\xBD");
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    bool faulty = false;
    out += '"';
    for (++i; i < text.size() && bytes[i] != '"';) {
        // Raw control characters count as unreadable too, since JSON forbids them inside strings.
        const int length = bytes[i] < 0x20 ? 0 : sequenceLength(bytes + i, text.size() - i);
        if (length == 0) {
            out += replacement;
            faulty = true;
            // Only one byte is passed over, so what follows is tried afresh: E2 82 41 gives two
            // replacements and then "A".
            ++i;
            continue;
        }
        // An escape takes the next byte with it, a quote included.
        const bool escape = bytes[i] == '\\' && i + 1 < text.size() && bytes[i + 1] >= 0x20 && bytes[i + 1] < 0x80;
        const int taken = escape ? 2 : length;
        out.append(text.constData() + i, taken);
        i += taken;
    }
    // A string cut off by the end of the text gets no closing quote, so the later parse still
    // refuses it.
    if (i < text.size()) {
        out += '"';
        ++i;
    }
    return faulty;
}

// Follows only strings and nesting, not the full grammar. In {"a":"x<FF>","b":1} the fault is
// noted while "a" is the current member, and the comma at depth 1 then records "a", quotes
// included.
Mended mend(const QByteArray& text) {
    Mended mended;
    mended.text.reserve(text.size());
    int depth = 0;
    bool keyExpected = false, faulty = false;
    qsizetype keyStart = -1, keyEnd = -1;
    const auto memberEnds = [&] {
        if (faulty && keyEnd > keyStart) mended.keys.append(mended.text.mid(keyStart, keyEnd - keyStart));
        faulty = false;
        keyStart = keyEnd = -1;
    };
    for (qsizetype i = 0; i < text.size();) {
        const char c = text.at(i);
        if (c == '"') {
            const bool isKey = depth == 1 && keyExpected;
            const qsizetype start = mended.text.size();
            // mendString() must come first in the test, as it copies the string and moves `i`. A
            // fault in the name or at any depth of the value marks the whole top-level setting.
            if (mendString(text, i, mended.text) && depth >= 1) faulty = true;
            if (isKey) {
                keyStart = start;
                keyEnd = mended.text.size();
                keyExpected = false;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
            keyExpected = depth == 1 && c == '{';
        } else if ((c == '}' || c == ']' || c == ',') && depth == 1) {
            memberEnds();
            keyExpected = c == ',';
        }
        // Lowered only after the check above, so the brace that closes the top-level object still
        // ends its last member at depth 1.
        if (c == '}' || c == ']') --depth;
        mended.text += c;
        ++i;
    }
    return mended;
}

} // namespace

std::optional<PartialDomain> decodeReadable(const QByteArray& text) {
    const Mended mended = mend(text);
    // Nothing was mended, so whatever is wrong with the text is not a fault this can repair.
    if (mended.keys.isEmpty()) return std::nullopt;
    std::optional<QVariantMap> values = decode(mended.text);
    if (!values) return std::nullopt;
    PartialDomain domain{std::move(*values), {}};
    for (const QByteArray& raw : mended.keys) {
        // The raw name may hold escapes; parsing it gives the same key that decode() put in the
        // map, so the removal below finds it.
        const json name = json::parse(raw.constBegin(), raw.constEnd(), nullptr, /*allow_exceptions=*/false);
        if (!name.is_string()) return std::nullopt;
        const QString key = QString::fromStdString(name.get<std::string>());
        domain.values.remove(key);
        domain.setAside.append(key);
    }
    return domain;
}

std::optional<QVariantMap> decode(const QByteArray& text) {
    // The parser itself keeps its own stack, but turning values into variants recurses: stop
    // at the first container deeper than the limit (the top-level object is depth 1 when open).
    const json::parser_callback_t bound = [](int depth, json::parse_event_t event, json&) {
        // The top-level object starts at depth 0, so 32 levels below it pass and the 33rd stops
        // the parse.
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
    // A failed parse yields a discarded value, which is not an object either, so this covers
    // syntax errors as well.
    if (!parsed.is_object()) return std::nullopt;
    return fromJson(parsed).toMap();
}

QByteArray encode(const QVariantMap& values) {
    json root = json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it) root[it.key().toStdString()] = toJson(it.value());
    // The JSON object keeps its names sorted, so equal settings give equal text.
    QByteArray text = QByteArray::fromStdString(root.dump(2));
    text += '\n';
    return text;
}

} // namespace zentrope::platform::JsonDefaultsCoding

/*
 * Converts a colour between its four stored doubles, Qt's colour type and JSON. Both fromJSON
 * overloads and both from_json hooks end in one decode template, which reports bad input as an
 * error value; the hooks turn that value into a JSON exception. Encoding starts from toJSON in the
 * same way. No component is checked for its range on the JSON paths.
 */
#include "EditorColor.h"

#include <nlohmann/json.hpp>

namespace zentrope {

namespace {

// The order matters: decode puts the member named at index i into components[i], which then fills
// red, green, blue and alpha by position.
constexpr const char* kKeys[] = {"red", "green", "blue", "alpha"};

template <typename Json>
std::expected<EditorColor, EditorColorDecodingError> decode(const Json& json) {
    if (!json.is_object()) return std::unexpected(EditorColorDecodingError{QStringLiteral("expected a colour object")});
    double components[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto member = json.find(kKeys[i]);
        if (member == json.end())
            return std::unexpected(EditorColorDecodingError{QStringLiteral("missing member \"%1\"").arg(kKeys[i])});
        if (!member->is_number())
            return std::unexpected(
                EditorColorDecodingError{QStringLiteral("member \"%1\" is not a number").arg(kKeys[i])});
        components[i] = member->template get<double>();
    }
    return EditorColor{components[0], components[1], components[2], components[3]};
}

template <typename Json>
void throwingDecode(const Json& json, EditorColor& color) {
    auto decoded = decode(json);
    if (!decoded) throw Json::other_error::create(501, decoded.error().message.toStdString(), &json);
    color = *decoded;
}

} // namespace

QColor EditorColor::toQColor() const {
    QColor color;
    color.setRgbF(float(red), float(green), float(blue), float(alpha));
    return color;
}

std::optional<EditorColor> EditorColor::fromQColor(const QColor& color) {
    if (!color.isValid()) return std::nullopt;
    // An extended-range colour is kept as it is, because plain RGB would cut a component such as
    // 1.2 back to 1. HSV and other specs are converted first.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (!rgb.isValid()) return std::nullopt;
    return EditorColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

nlohmann::ordered_json EditorColor::toJSON() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["red"] = red;
    json["green"] = green;
    json["blue"] = blue;
    json["alpha"] = alpha;
    return json;
}

std::expected<EditorColor, EditorColorDecodingError> EditorColor::fromJSON(const nlohmann::json& json) {
    return decode(json);
}

std::expected<EditorColor, EditorColorDecodingError> EditorColor::fromJSON(const nlohmann::ordered_json& json) {
    return decode(json);
}

// Plain nlohmann::json sorts its keys, so the member order of toJSON survives only in the ordered
// overload.
void to_json(nlohmann::json& json, const EditorColor& color) { json = nlohmann::json(color.toJSON()); }
void to_json(nlohmann::ordered_json& json, const EditorColor& color) { json = color.toJSON(); }
void from_json(const nlohmann::json& json, EditorColor& color) { throwingDecode(json, color); }
void from_json(const nlohmann::ordered_json& json, EditorColor& color) { throwingDecode(json, color); }

} // namespace zentrope

#pragma once

// The colour of a mark, also kept by the workflow library in its JSON. Components are nominally
// 0…1 in device RGB but are never validated or clamped: what was stored is what is read back.

#include <nlohmann/json_fwd.hpp>

#include <QColor>
#include <QString>

#include <expected>
#include <optional>

namespace zentrope {

struct EditorColorDecodingError {
    QString message;
    friend bool operator==(const EditorColorDecodingError&, const EditorColorDecodingError&) = default;
};

struct EditorColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr EditorColor accent() { return {0.95, 0.24, 0.24, 1}; }
    static constexpr EditorColor black() { return {0, 0, 0, 1}; }
    static constexpr EditorColor white() { return {1, 1, 1, 1}; }

    // The colour for painting. Components outside 0…1 make an extended-range colour rather than
    // being clipped, so a stored value survives the round trip through the toolbar.
    QColor toQColor() const;
    // The chosen colour in RGB; none for an invalid colour.
    static std::optional<EditorColor> fromQColor(const QColor& color);

    // {"red", "green", "blue", "alpha"} in this order, each a number.
    nlohmann::ordered_json toJSON() const;
    // Exactly the four number members are required; other members are ignored.
    static std::expected<EditorColor, EditorColorDecodingError> fromJSON(const nlohmann::json& json);
    static std::expected<EditorColor, EditorColorDecodingError> fromJSON(const nlohmann::ordered_json& json);

    friend bool operator==(const EditorColor&, const EditorColor&) = default;
};

// Hooks for records that embed a colour; decoding throws nlohmann::json::exception like any other
// member that fails to decode.
void to_json(nlohmann::json& json, const EditorColor& color);
void to_json(nlohmann::ordered_json& json, const EditorColor& color);
void from_json(const nlohmann::json& json, EditorColor& color);
void from_json(const nlohmann::ordered_json& json, EditorColor& color);

} // namespace zentrope

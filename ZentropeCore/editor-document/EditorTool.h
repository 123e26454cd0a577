#pragma once

// The sixteen tools of the editor toolbar and canvas. The raw values are stable integers; note
// that their order differs from the annotation case order (highlight is tool 9 but case 13).

#include "SymbolImage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zentrope {

enum class EditorTool : std::int64_t {
    select = 0,
    rectangle = 1,
    ellipse = 2,
    arrow = 3,
    line = 4,
    freehand = 5,
    text = 6,
    stepNumber = 7,
    spotlight = 8,
    highlight = 9,
    magnify = 10,
    ruler = 11,
    redact = 12,
    blur = 13,
    erase = 14,
    crop = 15,
};

namespace EditorTools {

inline constexpr std::int64_t rawValue(EditorTool tool) { return static_cast<std::int64_t>(tool); }

// None for any value outside 0…15, negative values included.
inline constexpr std::optional<EditorTool> fromRawValue(std::int64_t raw) {
    if (static_cast<std::uint64_t>(raw) > 15) return std::nullopt;
    return static_cast<EditorTool>(raw);
}

// All sixteen tools in raw order.
const std::array<EditorTool, 16>& allCases();

// The localised title ("Select", "Rect", "Oval", …).
QString title(EditorTool tool);

// The symbol name ("cursorarrow", "rectangle", …).
QString symbolName(EditorTool tool);

// The tool's symbol drawing, tinted by whoever shows it, with the title as its accessibility
// description; none when the bundle has no drawing of that name, and the toolbar then shows an
// empty 18 × 18 image in its place.
std::optional<SymbolImage> iconImage(EditorTool tool);

} // namespace EditorTools

} // namespace zentrope

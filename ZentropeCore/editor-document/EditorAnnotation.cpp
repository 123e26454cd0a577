/*
 * Reads optional properties off an annotation whatever kind it holds, by inspecting the variant in
 * value_, and gives an empty optional where the kind has none.
 */
#include "EditorAnnotation.h"

#include <algorithm>
#include <cmath>

namespace zentrope {

Rect rectSpanning(Point start, Point end) {
    return {std::min(start.x, end.x), std::min(start.y, end.y), std::abs(end.x - start.x), std::abs(end.y - start.y)};
}

std::optional<EditorColor> EditorAnnotation::color() const {
    return std::visit(
        [](const auto& a) -> std::optional<EditorColor> {
            using T = std::decay_t<decltype(a)>;
            // A translation keeps its colour in textColor and has no color member, so without this
            // branch it would end up as nullopt.
            if constexpr (std::is_same_v<T, Translation>) return a.textColor;
            else if constexpr (requires { a.color; }) return a.color;
            else return std::nullopt;
        },
        value_);
}

std::optional<EditorMagnifyConfiguration> EditorAnnotation::magnifyConfiguration() const {
    if (const auto* magnify = as<Magnify>()) return EditorMagnifyConfiguration(magnify->sourceDiameter, magnify->zoom);
    return std::nullopt;
}

} // namespace zentrope

/*
 * Supplies each editor tool's title, symbol name and icon from one table indexed by the tool's raw
 * value. The icon lookup builds on the other two.
 */
#include "EditorTool.h"

#include "ZentropeLocalisation.h"

namespace zentrope::EditorTools {

namespace {

struct ToolInfo {
    const char* title;
    const char* symbol;
};

// Row order must match the raw values: highlight is 9 and reads the tenth row. There is no bounds
// check, so integers have to pass through fromRawValue before they are used as tools.
constexpr ToolInfo kTools[16] = {
    {"Select", "cursorarrow"},
    {"Rect", "rectangle"},
    {"Oval", "oval"},
    {"Arrow", "arrow.up.right"},
    {"Line", "line.diagonal"},
    {"Draw", "scribble"},
    {"Text", "textformat"},
    {"Step Numbers", "number.circle"},
    {"Spotlight", "circle.dashed"},
    {"Highlight", "highlighter"},
    {"Magnify", "magnifyingglass.circle"},
    {"Ruler", "ruler"},
    {"Redact", "rectangle.slash"},
    {"Blur", "drop"},
    {"Erase", "eraser"},
    {"Crop", "crop"},
};

} // namespace

const std::array<EditorTool, 16>& allCases() {
    static const std::array<EditorTool, 16> all = [] {
        std::array<EditorTool, 16> tools{};
        // Relies on the raw values running from 0 to 15 without gaps.
        for (int i = 0; i < 16; ++i) tools[i] = static_cast<EditorTool>(i);
        return tools;
    }();
    return all;
}

QString title(EditorTool tool) { return L(QString::fromLatin1(kTools[rawValue(tool)].title)); }

QString symbolName(EditorTool tool) { return QString::fromLatin1(kTools[rawValue(tool)].symbol); }

std::optional<SymbolImage> iconImage(EditorTool tool) { return SymbolImage::named(symbolName(tool), title(tool)); }

} // namespace zentrope::EditorTools

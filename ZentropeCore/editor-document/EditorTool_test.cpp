/*
 * Pins down the editor tools' raw values, their titles and symbol names, and the presence of a
 * drawing for each tool. The text and icon checks depend on the localisation and symbol resources
 * that the test run finds.
 */
#include "EditorTool.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(EditorToolTest, RawValues) {
    EXPECT_EQ(EditorTools::fromRawValue(9), EditorTool::highlight);
    EXPECT_EQ(EditorTools::fromRawValue(0), EditorTool::select);
    EXPECT_EQ(EditorTools::fromRawValue(15), EditorTool::crop);
    EXPECT_EQ(EditorTools::fromRawValue(16), std::nullopt);
    // As an unsigned number -1 becomes huge, so the single "greater than 15" comparison rejects it
    // as well as 16.
    EXPECT_EQ(EditorTools::fromRawValue(-1), std::nullopt);
    const auto& all = EditorTools::allCases();
    // Index and raw value must agree, since the title and symbol table is indexed the same way.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(EditorTools::rawValue(all[i]), std::int64_t(i));
}

TEST(EditorToolTest, TitlesAndSymbols) {
    struct Case {
        EditorTool tool;
        const char* title;
        const char* symbol;
    };
    const Case cases[] = {
        {EditorTool::select, "Select", "cursorarrow"},
        {EditorTool::rectangle, "Rect", "rectangle"},
        {EditorTool::ellipse, "Oval", "oval"},
        {EditorTool::freehand, "Draw", "scribble"},
        {EditorTool::stepNumber, "Step Numbers", "number.circle"},
        {EditorTool::highlight, "Highlight", "highlighter"},
        {EditorTool::magnify, "Magnify", "magnifyingglass.circle"},
        {EditorTool::redact, "Redact", "rectangle.slash"},
        {EditorTool::crop, "Crop", "crop"},
    };
    for (const Case& c : cases) {
        // Holds only while localisation yields the English source text.
        EXPECT_EQ(EditorTools::title(c.tool), QString::fromUtf8(c.title));
        EXPECT_EQ(EditorTools::symbolName(c.tool), QString::fromUtf8(c.symbol));
    }
}

TEST(EditorTool, EveryToolHasItsDrawing) {
    // The symbol name is printed on failure to show which drawing is absent.
    for (EditorTool tool : EditorTools::allCases())
        EXPECT_TRUE(EditorTools::iconImage(tool).has_value()) << EditorTools::symbolName(tool).toStdString();
}

} // namespace
} // namespace zentrope

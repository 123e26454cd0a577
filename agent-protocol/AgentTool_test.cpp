/*
 * Pins down the published face of the tools: exact wire names, the read-only flag and the shape of
 * the schemas, each read through the AgentTools functions alone.
 */
#include "AgentTool.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using nlohmann::json;

TEST(AgentTool, NamesAreExact) {
    EXPECT_EQ(AgentTools::fromRawValue("read_text"), AgentTool::readText);
    // One near miss for each kind of mistake: capital letters, a trailing space, the enum spelling
    // and an empty name.
    for (const char* refused : {"Read_text", "read_text ", "readText", "", "LIST_WINDOWS"})
        EXPECT_FALSE(AgentTools::fromRawValue(refused)) << refused;
    // The round trip also fails when two tools share a name, because the search would return the
    // earlier one.
    for (AgentTool tool : AgentTools::allCases) EXPECT_EQ(AgentTools::fromRawValue(AgentTools::rawValue(tool)), tool);
    EXPECT_EQ(AgentTools::allCases[3], AgentTool::captureArea);
    EXPECT_FALSE(AgentTools::isReadOnly(AgentTool::captureArea));
    EXPECT_TRUE(AgentTools::isReadOnly(AgentTool::redact));
}

TEST(AgentTool, Schemas) {
    // Compares the whole text, so an empty "required" list or null properties would fail.
    EXPECT_EQ(AgentTools::inputSchema(AgentTool::listWindows).dump(), R"({"properties":{},"type":"object"})");
    const json window = AgentTools::inputSchema(AgentTool::captureWindow);
    EXPECT_FALSE(window.contains("required"));
    // Clients refuse or drop tools whose schema has more than plain properties at the top level.
    for (AgentTool tool : AgentTools::allCases) {
        const json schema = AgentTools::inputSchema(tool);
        for (const auto& [key, value] : schema.items())
            EXPECT_TRUE(key == "type" || key == "properties" || key == "required") << AgentTools::rawValue(tool) << ": " << key;
    }
    EXPECT_EQ(window["properties"].size(), 7u);
    // dump shows the stored number, so a bound that had turned negative or fractional would show
    // up.
    EXPECT_EQ(window["properties"]["window_id"]["maximum"].dump(), "4294967295");
    EXPECT_TRUE(window["properties"]["x"]["description"].get<std::string>().starts_with("x of the region"));
    EXPECT_EQ(AgentTools::inputSchema(AgentTool::findText)["required"], json::parse(R"(["query"])"));
    EXPECT_FALSE(AgentTools::inputSchema(AgentTool::readCode).contains("required"));
    EXPECT_EQ(AgentTools::inputSchema(AgentTool::redact)["required"], json::parse(R"(["path"])"));
}

} // namespace
} // namespace zentrope

/*
 * Checks which JSON values decode to a colour, what text a colour encodes to, how a bad colour
 * inside a larger record fails, and that the components pass through QColor and back.
 */
#include "EditorColor.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(EditorColorTest, DecodesOnlyObjectsWithFourNumbers) {
    struct Case {
        const char* json;
        std::optional<EditorColor> expected;
    };
    // An extra member and a different member order are accepted, and 2 and -1 come back unclipped.
    // A missing, string or null component, an array and a bare number are refused.
    const Case cases[] = {
        {R"({"red":1,"green":0,"blue":0})", std::nullopt},
        {R"({"red":1,"green":0,"blue":0,"alpha":0.5,"name":"x"})", EditorColor{1, 0, 0, 0.5}},
        {R"({"alpha":1,"blue":0,"green":-1,"red":2})", EditorColor{2, -1, 0, 1}},
        {R"({"red":1,"green":"0","blue":0,"alpha":1})", std::nullopt},
        {R"({"red":1,"green":null,"blue":0,"alpha":1})", std::nullopt},
        {R"([1,0,0,1])", std::nullopt},
        {R"(0.5)", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto decoded = EditorColor::fromJSON(nlohmann::json::parse(c.json));
        if (c.expected) {
            ASSERT_TRUE(decoded.has_value()) << c.json;
            EXPECT_EQ(*decoded, *c.expected) << c.json;
        } else {
            EXPECT_FALSE(decoded.has_value()) << c.json;
        }
    }
}

TEST(EditorColorTest, EncodesFourMembersInOrderAndRoundTrips) {
    const nlohmann::ordered_json json = EditorColor::accent().toJSON();
    // Comparing the exact text pins the member order, and alpha appears as 1.0 because it is
    // stored as a double.
    EXPECT_EQ(json.dump(), R"({"red":0.95,"green":0.24,"blue":0.24,"alpha":1.0})");
    EXPECT_EQ(EditorColor::fromJSON(json), EditorColor::accent());
}

TEST(EditorColorTest, EmbeddedColourFailsTheEnclosingDecode) {
    const auto good = nlohmann::json::parse(R"({"c":{"red":0.1,"green":0.2,"blue":0.3,"alpha":0.4}})");
    EXPECT_EQ(good.at("c").get<EditorColor>(), (EditorColor{0.1, 0.2, 0.3, 0.4}));
    const auto bad = nlohmann::json::parse(R"({"c":{"red":0.1,"green":0.2,"blue":0.3}})");
    EXPECT_THROW(bad.at("c").get<EditorColor>(), nlohmann::json::exception);
}

TEST(EditorColorTest, QColorConversionKeepsComponents) {
    const EditorColor colour{0.25, 0.5, 0.75, 0.5};
    const auto back = EditorColor::fromQColor(colour.toQColor());
    ASSERT_TRUE(back.has_value());
    // QColor stores less precision than a double: 0.25 is kept as 16384/65535, about 0.250004, so
    // exact equality would fail.
    EXPECT_NEAR(back->red, 0.25, 1e-4);
    EXPECT_NEAR(back->green, 0.5, 1e-4);
    EXPECT_NEAR(back->blue, 0.75, 1e-4);
    EXPECT_NEAR(back->alpha, 0.5, 1e-4);
    EXPECT_FALSE(EditorColor::fromQColor(QColor()).has_value());
    // Hue 0 at full saturation and value is pure red, which exercises the conversion from a spec
    // other than RGB.
    const auto hsv = EditorColor::fromQColor(QColor::fromHsvF(0, 1, 1));
    ASSERT_TRUE(hsv.has_value());
    EXPECT_NEAR(hsv->red, 1, 1e-4);
    EXPECT_NEAR(hsv->green, 0, 1e-4);
}

} // namespace
} // namespace zentrope

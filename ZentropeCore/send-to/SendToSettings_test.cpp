/*
 * Tests the remembered picker choices first as plain values, then through the settings object. The
 * value tests cover the order and length of the recents list and which JSON entries survive
 * decoding. The settings tests hand over an in-memory store and keep their own pointer to it, so
 * they can read the raw stored value or plant a malformed one behind the object's back. Each of
 * these builds a new store, so nothing carries over between them.
 */
#include "SendToSettings.h"

#include "MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Fixed, because a test below spells out its upper-case text; the other identifier only has to
// differ from it.
const QUuid first = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
const QUuid second = QUuid::createUuid();

TEST(SendToMemory, RememberKeepsFiveNewestFirst) {
    SendToMemory memory;
    for (const char* key : {"a", "b", "c", "d", "e"}) memory.remember(key);
    EXPECT_EQ(memory.recents, (QStringList{"e", "d", "c", "b", "a"}));
    // A key already in the list moves to the front instead of appearing twice, so the length stays
    // five. The new key "f" then pushes out "a", the oldest.
    memory.remember("c");
    EXPECT_EQ(memory.recents, (QStringList{"c", "e", "d", "b", "a"}));
    memory.remember("f");
    EXPECT_EQ(memory.recents, (QStringList{"f", "c", "e", "d", "b"}));
}

TEST(SendToMemory, JsonFormReadsEntryByEntry) {
    const auto none = SendToMemory::encodeAll({{"W", SendToMemory{}}});
    EXPECT_EQ(none, R"({"W":{"recents":[]}})");
    EXPECT_EQ(SendToMemory::decodeAll(none).at("W"), SendToMemory{});
    const auto decoded = SendToMemory::decodeAll(R"({"A":{"chip":1,"recents":["app:x"],"other":3},
        "B":{"chip":2,"recents":[]}, "C":{"chip":0}, "D":{"chip":null,"recents":["k"]}, "E":{"recents":[1]}})");
    // Only A and D survive. A's unknown field is ignored and D's null chip reads as no chip. B
    // fails on chip 2, which is no kind, C on its missing recents and E on a number among them. A
    // bad entry does not cost the others.
    EXPECT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded.at("A"), (SendToMemory{SendToTarget::Kind::app, {"app:x"}}));
    EXPECT_EQ(decoded.at("D"), (SendToMemory{std::nullopt, {"k"}}));
    EXPECT_TRUE(SendToMemory::decodeAll("not json").empty());
}

TEST(SendToSettings, MemoriesOfWorkflowsAndPruning) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    SendToSettings settings(defaults);
    EXPECT_EQ(settings.sendToMemory(first), SendToMemory{});
    settings.setSendToMemory({SendToTarget::Kind::agent, {"x"}}, first);
    settings.setSendToMemory({SendToTarget::Kind::app, {"y"}}, second);
    EXPECT_EQ(settings.sendToMemory(first), (SendToMemory{SendToTarget::Kind::agent, {"x"}}));
    EXPECT_TRUE(defaults->value(SendToSettings::sendToMemoryKey).toByteArray().contains("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

    const QByteArray before = defaults->value(SendToSettings::sendToMemoryKey).toByteArray();
    settings.pruneSendToMemory({SendToSettings::uuidString(first), SendToSettings::uuidString(second)});
    EXPECT_EQ(defaults->value(SendToSettings::sendToMemoryKey).toByteArray(), before);
    // Keeping nobody leaves an empty JSON object under the key, not a removed key.
    settings.pruneSendToMemory({});
    EXPECT_EQ(defaults->value(SendToSettings::sendToMemoryKey).toByteArray(), "{}");
}

TEST(SendToSettings, WindowPosition) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    SendToSettings settings(defaults);
    EXPECT_EQ(settings.sendToWindowPosition(), std::nullopt);
    settings.setSendToWindowPosition(Point{12.5, 700});
    EXPECT_EQ(settings.sendToWindowPosition(), (Point{12.5, 700}));
    // A wrong count or a text element reads as no position. QVariant would readily convert "2" to
    // a number, so the element's type matters, not just whether it converts.
    for (const QVariantList& bad : {QVariantList{1, 2, 3}, QVariantList{1}, QVariantList{1, QStringLiteral("2")}}) {
        defaults->setValue(SendToSettings::sendToWindowPositionKey, bad);
        EXPECT_EQ(settings.sendToWindowPosition(), std::nullopt);
    }
    defaults->setValue(SendToSettings::sendToWindowPositionKey, QVariantList{3, 4});
    EXPECT_EQ(settings.sendToWindowPosition(), (Point{3, 4}));
    settings.setSendToWindowPosition(std::nullopt);
    EXPECT_FALSE(defaults->value(SendToSettings::sendToWindowPositionKey).isValid());
}

} // namespace
} // namespace zentrope

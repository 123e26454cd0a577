/*
 * Checks the preferences store against an in-memory settings domain, looking at what its typed
 * getters return as well as the raw values left in the domain. Tests of a setter write through the
 * store and then inspect the domain; tests of faulty settings plant raw values behind the store's
 * back and read them through the getters. Shortcuts and redaction rules travel as JSON bytes, the
 * other settings as plain values. The raw keys are spelled out as literals, so a changed key
 * constant fails here instead of silently orphaning saved settings.
 */
#include "ZentropePreferencesStore.h"

#include "MemoryUserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace zentrope;
using platform::MemoryUserDefaults;

namespace {

// GoogleTest builds a new fixture for each test, so no stored value carries over from one to the
// next. The domain is declared before the store because members are initialised in that order and
// the store is built from it.
struct StoreTest : ::testing::Test {
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    ZentropePreferencesStore store{defaults};

    // Bytes rather than a QString: the JSON settings count only when stored as data, and the same
    // text kept as a string reads as nothing stored.
    void storeData(const QString& key, const char* json) { defaults->setValue(key, QByteArray(json)); }
    nlohmann::json storedJSON(const QString& key) const {
        // An absent key yields empty bytes, which the parser rejects with an exception, so a
        // missing value fails the test.
        return nlohmann::json::parse(defaults->value(key).toByteArray().toStdString());
    }
};

ZentropePreferencesStore::Shortcuts defaultShortcuts()
{
    ZentropePreferencesStore::Shortcuts shortcuts;
    // Built from the enumeration, so an added action joins the expectation by itself; the literal
    // counts of 7 further down have to be changed by hand.
    for (auto action : allCases<ZentropeShortcutAction>()) shortcuts[action] = defaultShortcut(action);
    return shortcuts;
}

PrivateHandoffRule rule(const char* pattern, bool isRegularExpression = false)
{
    return PrivateHandoffRule(QStringLiteral("Rule"), QString::fromUtf8(pattern), isRegularExpression);
}

} // namespace

TEST_F(StoreTest, FreshDomainReadsTheDefaults) {
    EXPECT_EQ(store.postCaptureSurface(), PostCaptureSurface::tinyPreview);
    EXPECT_EQ(store.savedImageFormat(), SavedImageFormat::png);
    EXPECT_FALSE(store.saveAtOneX());
    EXPECT_FALSE(store.savedOutputFolder());
    EXPECT_FALSE(store.launchAtLogin());
    EXPECT_EQ(store.ocrLanguage(), "en-US");
    EXPECT_FALSE(store.removeOCRLineBreaks());
    EXPECT_FALSE(store.translationTargetLanguage());
    EXPECT_EQ(store.scrollingMaximumHeight(), 20000);
    EXPECT_EQ(store.shortcuts(), defaultShortcuts());
    EXPECT_FALSE(store.agentAccessEnabled());
    EXPECT_FALSE(store.autoRedactEnabled());
    // The one switch here that is on in an empty domain, so the fallback has to be chosen per key
    // and cannot be false throughout.
    EXPECT_TRUE(store.detectsSecrets());
    EXPECT_FALSE(store.detectsFaces());
    EXPECT_EQ(store.redactionStyle(), RedactionStyle::opaque);
    EXPECT_TRUE(store.redactionRules().empty());
    // Secrets on, no rules, faces off. Detection reports this while auto-redact reads as off, so
    // that switch does not gate the assembled value.
    EXPECT_EQ(store.privateHandoffDetection(), (PrivateHandoffDetection{true, {}, false}));
}

TEST_F(StoreTest, WritesTheStoredForms) {
    store.setPostCaptureSurface(PostCaptureSurface::editor);
    store.setSavedImageFormat(SavedImageFormat::jpeg);
    store.setRedactionStyle(RedactionStyle::pixelated);
    store.setDetectsSecrets(false);
    store.setOCRLanguage(QStringLiteral("de-DE"));
    store.setTranslationTargetLanguage(QStringLiteral("fr"));
    // Enumerations are kept as lower-case words, not numbers, so reordering the enumerators leaves
    // stored settings readable.
    EXPECT_EQ(defaults->value("zentrope.postCaptureSurface"), QVariant(QStringLiteral("editor")));
    EXPECT_EQ(defaults->value("zentrope.savedOutputFormat"), QVariant(QStringLiteral("jpeg")));
    EXPECT_EQ(defaults->value("zentrope.redaction.style"), QVariant(QStringLiteral("pixelated")));
    EXPECT_EQ(defaults->value("zentrope.redaction.detectsSecrets"), QVariant(false));
    EXPECT_EQ(store.postCaptureSurface(), PostCaptureSurface::editor);
    EXPECT_EQ(store.ocrLanguage(), "de-DE");
    EXPECT_EQ(store.translationTargetLanguage(), QStringLiteral("fr"));
    // Detection is assembled from the domain on request, so the switch turned off above already
    // shows.
    EXPECT_FALSE(store.privateHandoffDetection().detectsSecrets);

    store.setTranslationTargetLanguage(std::nullopt);
    EXPECT_FALSE(defaults->contains("zentrope.translationTargetLanguage"));
}

// Each row plants one unsuitable value and expects the getter to answer as though the key were
// absent, without converting the value or repairing it.
TEST_F(StoreTest, MistypedValuesReadAsTheDefault) {
    struct Case {
        const char* key;
        QVariant stored;
        std::function<bool(const ZentropePreferencesStore&)> readsDefault;
    };
    auto surface = [](const ZentropePreferencesStore& s) { return s.postCaptureSurface() == PostCaptureSurface::tinyPreview; };
    auto format = [](const ZentropePreferencesStore& s) { return s.savedImageFormat() == SavedImageFormat::png; };
    auto style = [](const ZentropePreferencesStore& s) { return s.redactionStyle() == RedactionStyle::opaque; };
    auto height = [](const ZentropePreferencesStore& s) { return s.scrollingMaximumHeight() == 20000; };
    // Names match exactly, so "Editor" and "jpg" both fail. Numbers are not converted either: the
    // text "5000" and the floating-point 5000.0 give 20000. For detectsSecrets the planted value
    // is 0, because its default is true and a 1 converted to true would look the same as the
    // default.
    const Case cases[] = {
        {"zentrope.postCaptureSurface", QStringLiteral("Editor"), surface},
        {"zentrope.postCaptureSurface", QStringLiteral("preview"), surface},
        {"zentrope.postCaptureSurface", 1, surface},
        {"zentrope.savedOutputFormat", QStringLiteral("PNG"), format},
        {"zentrope.savedOutputFormat", QStringLiteral("jpg"), format},
        {"zentrope.redaction.style", QStringLiteral("Pixelated"), style},
        {"zentrope.redaction.style", QStringLiteral("PIXELATED"), style},
        {"zentrope.redaction.style", QString(), style},
        {"zentrope.redaction.style", 1, style},
        {"zentrope.scrollingMaximumHeight", QStringLiteral("abc"), height},
        {"zentrope.scrollingMaximumHeight", QStringLiteral("5000"), height},
        {"zentrope.scrollingMaximumHeight", 5000.0, height},
        {"zentrope.savedOutputOneX", QStringLiteral("true"), [](auto& s) { return !s.saveAtOneX(); }},
        {"zentrope.launchAtLogin", 1, [](auto& s) { return !s.launchAtLogin(); }},
        {"zentrope.agents.enabled", QStringLiteral("yes"), [](auto& s) { return !s.agentAccessEnabled(); }},
        {"zentrope.redaction.detectsSecrets", 0, [](auto& s) { return s.detectsSecrets(); }},
        {"zentrope.redaction.detectsFaces", 1, [](auto& s) { return !s.detectsFaces(); }},
        {"zentrope.ocrLanguage", 7, [](auto& s) { return s.ocrLanguage() == "en-US"; }},
        {"zentrope.ocrLanguage", QStringLiteral(""), [](auto& s) { return s.ocrLanguage() == "en-US"; }},
        {"zentrope.translationTargetLanguage", 7, [](auto& s) { return !s.translationTargetLanguage(); }},
        {"zentrope.redaction.customRules", QStringLiteral("[]"), [](auto& s) { return s.redactionRules().empty(); }},
    };
    for (const Case& c : cases) {
        // A new domain per row keeps a value planted by an earlier row from influencing this one.
        auto domain = std::make_shared<MemoryUserDefaults>();
        domain->setValue(QString::fromLatin1(c.key), c.stored);
        EXPECT_TRUE(c.readsDefault(ZentropePreferencesStore(domain))) << c.key << " = " << c.stored.toString().toStdString();
        // The unsuitable value has to survive the read; only a setter may replace it.
        EXPECT_EQ(domain->value(QString::fromLatin1(c.key)), c.stored) << "reading must not rewrite " << c.key;
    }
}

TEST_F(StoreTest, ScrollingHeightIsClamped) {
    // Covers both sides and the lower bound itself: 500 and -3 rise to 1000, 250000 drops to
    // 100000, and 1000 and 42000 pass unchanged.
    const std::pair<qint64, int> written[] = {{500, 1000}, {250000, 100000}, {1000, 1000}, {42000, 42000}, {-3, 1000}};
    for (const auto& [height, expected] : written) {
        store.setScrollingMaximumHeight(height);
        EXPECT_EQ(defaults->value("zentrope.scrollingMaximumHeight"), QVariant(qlonglong(expected))) << height;
    }
    // Planted directly, bypassing the setter's clamp, so only the clamp on reading can correct
    // them. The last value is the largest unsigned 64-bit number; read as signed it would be -1
    // and clamp to 1000, whereas 100000 is expected.
    const std::pair<QVariant, int> stored[] = {
        {qlonglong(999), 1000}, {qlonglong(100001), 100000}, {qlonglong(30000), 30000},
        {qulonglong(18446744073709551615ull), 100000},
    };
    for (const auto& [value, expected] : stored) {
        defaults->setValue("zentrope.scrollingMaximumHeight", value);
        EXPECT_EQ(store.scrollingMaximumHeight(), expected) << value.toString().toStdString();
    }
}

TEST_F(StoreTest, ReadingShortcuts) {
    const ZentropeShortcut areaDefault = defaultShortcut(ZentropeShortcutAction::area);
    // The flags add up to 524288 + 131072 = 655360, the number used in the JSON below.
    const ZentropeShortcut optionShiftA(0, ZentropeShortcut::option | ZentropeShortcut::shift);
    struct Case {
        const char* json;
        ZentropeShortcut area;
        ZentropeShortcut window;
    };
    const ZentropeShortcut windowDefault = defaultShortcut(ZentropeShortcutAction::window);
    // Two levels of failure are told apart. An entry that decodes but is not a valid shortcut,
    // such as key code 200, loses only its own place to the default. An entry that cannot be
    // decoded, such as one with key code -2, discards the whole value, so the sound window entry
    // beside it is lost too. Caps Lock alone (65536) is enough to make a shortcut valid.
    const Case cases[] = {
        {R"({"area":{"keyCode":0,"modifiers":655360}})", optionShiftA, windowDefault},
        {R"({"area":{"keyCode":200,"modifiers":1572864}})", areaDefault, windowDefault},
        {R"({"area":{"keyCode":0,"modifiers":8388608}})", areaDefault, windowDefault}, // Function only
        {R"({"area":{"keyCode":0,"modifiers":65536}})", ZentropeShortcut(0, ZentropeShortcut::capsLock), windowDefault},
        // One entry missing a member spoils the whole value.
        {R"({"window":{"keyCode":0,"modifiers":655360},"area":{"keyCode":19}})", areaDefault, windowDefault},
        {R"({"window":{"keyCode":0,"modifiers":655360},"area":{"keyCode":-2,"modifiers":1}})", areaDefault, windowDefault},
        // Unknown actions are skipped, the others still apply.
        {R"({"pin":{"keyCode":1,"modifiers":1048576},"window":{"keyCode":0,"modifiers":655360}})", areaDefault, optionShiftA},
        {R"({"showPreview":{"keyCode":0,"modifiers":655360}})", areaDefault, windowDefault},
        {R"([{"keyCode":0,"modifiers":655360}])", areaDefault, windowDefault},
        {R"({"area":)", areaDefault, windowDefault},
    };
    for (const Case& c : cases) {
        storeData("zentrope.globalShortcuts", c.json);
        const auto shortcuts = store.shortcuts();
        EXPECT_EQ(shortcuts.size(), 7u) << c.json;
        EXPECT_EQ(shortcuts.at(ZentropeShortcutAction::area), c.area) << c.json;
        EXPECT_EQ(shortcuts.at(ZentropeShortcutAction::window), c.window) << c.json;
        // Holds even for the row with a "showPreview" entry: that action is stored under
        // "showZentrope", so the enumerator's own name counts as an unknown action.
        EXPECT_EQ(shortcuts.at(ZentropeShortcutAction::showPreview), defaultShortcut(ZentropeShortcutAction::showPreview));
    }

    // Text instead of data is no stored value.
    defaults->setValue("zentrope.globalShortcuts", QStringLiteral(R"({"area":{"keyCode":0,"modifiers":655360}})"));
    EXPECT_EQ(store.shortcuts(), defaultShortcuts());
}

TEST_F(StoreTest, WritingAndResettingShortcuts) {
    auto shortcuts = defaultShortcuts();
    // The extra 0x1 lies in the low word, which the constructor masks off, so exactly 262144, the
    // Control flag, is stored below.
    shortcuts[ZentropeShortcutAction::showPreview] = ZentropeShortcut(29, ZentropeShortcut::control | 0x1);
    store.setShortcuts(shortcuts);
    EXPECT_EQ(store.shortcuts(), shortcuts);
    EXPECT_EQ(storedJSON("zentrope.globalShortcuts").at("showZentrope"), nlohmann::json::parse(R"({"keyCode":29,"modifiers":262144})"));
    EXPECT_EQ(storedJSON("zentrope.globalShortcuts").size(), 7u);

    // The map replaces the stored value as a whole and is written as given: one entry in, one
    // entry out, with no defaults filled in.
    store.setShortcuts({{ZentropeShortcutAction::area, defaultShortcut(ZentropeShortcutAction::area)}});
    EXPECT_EQ(storedJSON("zentrope.globalShortcuts"), nlohmann::json::parse(R"({"area":{"keyCode":19,"modifiers":1572864}})"));

    store.resetShortcuts();
    EXPECT_FALSE(defaults->contains("zentrope.globalShortcuts"));
    EXPECT_EQ(store.shortcuts(), defaultShortcuts());
}

TEST_F(StoreTest, RedactionRulesRoundTripAsAWhole) {
    // In order: a valid expression, a bracket as literal text, the same bracket as a malformed
    // expression, and a blank pattern. The first two are valid, the last two are not.
    const std::vector<PrivateHandoffRule> rules{rule("ACME-\\d+", true), rule("("), rule("(", true), rule("   ")};
    store.setRedactionRules(rules);
    // Reading returns the invalid rules as well, so a half-finished rule is not lost between
    // edits.
    EXPECT_EQ(store.redactionRules(), rules);
    const nlohmann::json stored = storedJSON("zentrope.redaction.customRules");
    ASSERT_TRUE(stored.is_array());
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].at("pattern"), "ACME-\\d+");
    EXPECT_EQ(stored[0].at("isRegularExpression"), true);

    // Invalid rules stay stored but never reach a scan.
    const PrivateHandoffDetection detection = store.privateHandoffDetection();
    EXPECT_EQ(detection.rules, (std::vector<PrivateHandoffRule>{rules[0], rules[1]}));
    EXPECT_EQ(detection, store.privateHandoffDetection());

    const char* id = R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E")";
    const std::string good = std::string("{") + id + R"(,"name":"n","pattern":"p","isRegularExpression":false})";
    // Lacks isRegularExpression. Placed after a good rule it empties the entire list, since no
    // partial result is returned.
    const std::string lacking = std::string("{") + id + R"(,"name":"n","pattern":"p"})";
    storeData("zentrope.redaction.customRules", ("[" + good + "," + lacking + "]").c_str());
    EXPECT_TRUE(store.redactionRules().empty());
    storeData("zentrope.redaction.customRules", ("[" + good + "]").c_str());
    EXPECT_EQ(store.redactionRules().size(), 1u);
    // A rule object outside an array does not decode as a list, even though the same object inside
    // one was accepted just above.
    storeData("zentrope.redaction.customRules", good.c_str());
    EXPECT_TRUE(store.redactionRules().empty());
}

TEST_F(StoreTest, SavedFolderOnlyWhileItIsADirectory) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // A folder inside the temporary one, so that it can be deleted midway while the parent stays
    // for the automatic clean-up.
    const QString folder = parent.filePath("Shots");
    ASSERT_TRUE(QDir().mkdir(folder));
    store.setSavedOutputFolder(folder);
    EXPECT_EQ(store.savedOutputFolder(), folder);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(store.savedOutputFolder());
    // The getter hides the missing folder but the path remains stored, so it applies again once
    // the directory is back, for example on a remounted drive.
    EXPECT_EQ(defaults->value("zentrope.savedOutputFolder"), QVariant(folder));

    store.setSavedOutputFolder(std::nullopt);
    EXPECT_FALSE(defaults->contains("zentrope.savedOutputFolder"));
}

TEST(ZentropePreferencesStoreLanguages, SortedWithEnglishAsFallback) {
    EXPECT_EQ(ZentropePreferencesStore::supportedOCRLanguages({"tr-TR", "de-DE", "en-US"}),
              (QStringList{"de-DE", "en-US", "tr-TR"}));
    // The explicit empty list selects the overload that takes the languages; without an argument
    // the installed ones would be used.
    EXPECT_EQ(ZentropePreferencesStore::supportedOCRLanguages(QStringList{}), QStringList{"en-US"});
    // Depends on the machine running the test: it holds where en-US is installed, or where no
    // language is and the fallback steps in.
    EXPECT_TRUE(ZentropePreferencesStore::supportedOCRLanguages().contains("en-US"));
}

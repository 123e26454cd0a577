#include "JsonFileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zentrope::platform::JsonFileUserDefaults;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(JsonFileUserDefaults, KeepsValueKindsAcrossReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("domain/defaults.json"));
    {
        JsonFileUserDefaults d(path);
        d.setValue("bool", true);
        d.setValue("int", 42);
        d.setValue("real", 2.0);
        d.setValue("digits", QStringLiteral("20000"));
        d.setValue("data", QByteArray("\x00\x01{json}", 8));
        d.setValue("array", QVariantList{5000.0, 5000.0});
        d.setValue("big", QVariant::fromValue<qulonglong>(0xFFFFFFFFFFFFFFFFull));
        d.setValue("map", QVariantMap{{"a", QStringLiteral("b")}});
    }
    JsonFileUserDefaults d(path);
    struct Case { const char* key; QMetaType::Type type; };
    for (const Case& c : {Case{"bool", QMetaType::Bool}, Case{"int", QMetaType::LongLong},
                          Case{"real", QMetaType::Double}, Case{"digits", QMetaType::QString},
                          Case{"data", QMetaType::QByteArray}, Case{"array", QMetaType::QVariantList},
                          Case{"big", QMetaType::ULongLong}, Case{"map", QMetaType::QVariantMap}}) {
        EXPECT_EQ(d.value(c.key).typeId(), c.type) << c.key;
    }
    EXPECT_EQ(d.value("data").toByteArray(), QByteArray("\x00\x01{json}", 8));
    EXPECT_EQ(d.value("array").toList().at(0).typeId(), QMetaType::Double);
    EXPECT_EQ(d.value("big").toULongLong(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_FALSE(d.value("absent").isValid());
}

TEST(JsonFileUserDefaults, RemovingAndInvalidValues) {
    QTemporaryDir dir;
    JsonFileUserDefaults d(dir.filePath("defaults.json"));
    d.setValue("k", QStringLiteral("v"));
    d.setValue("k", QVariant());
    EXPECT_FALSE(d.value("k").isValid());
    d.setValue("k", QStringLiteral("v"));
    d.removeValue("k");
    EXPECT_FALSE(JsonFileUserDefaults(dir.filePath("defaults.json")).value("k").isValid());
}

TEST(JsonFileUserDefaults, UnreadableFileIsKeptAsideAndReadsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    writeAll(path, "{ not json");
    JsonFileUserDefaults d(path);
    EXPECT_FALSE(d.value("anything").isValid());
    d.setValue("k", true);
    const QStringList aside = QDir(dir.path()).entryList({"defaults.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), QByteArray("{ not json"));
    EXPECT_TRUE(JsonFileUserDefaults(path).value("k").toBool());
}

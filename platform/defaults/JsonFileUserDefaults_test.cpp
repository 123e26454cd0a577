/*
 * Runs the file-backed domain against real files in a fresh temporary folder per test or case. The
 * usual path is to prepare bytes at defaults.json, open a domain on them, change a setting, and
 * then open a second domain on the same path, since only a new object proves what reached the
 * disk. The helpers read and write raw bytes past the class, so the exact text of the file and of
 * what was set aside can be compared. Failing writes are produced by a FullDisk object that acts
 * for the length of its scope.
 */
#include "JsonFileUserDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using zentrope::platform::JsonFileUserDefaults;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed open leaves only this
// helper: the calling test is marked as failed but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Wraps a text in the given number of arrays, from the inside out: nested(2) is [["bottom"]], and
// nested(0) is the bare text.
QVariant nested(int levels) {
    QVariant value = QStringLiteral("bottom");
    for (int i = 0; i < levels; ++i) value = QVariantList{value};
    return value;
}

// QDir::System is needed here, because a FIFO or a link to a device is not listed as an ordinary
// file. Folders are included too, as one of the cases sets a folder aside.
QStringList asideFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({"defaults.json.unreadable-*"}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(JsonFileUserDefaults, KeepsValueKindsAcrossReload) {
    QTemporaryDir dir;
    // The folder "domain" does not exist yet, so the first write has to create it.
    const QString path = dir.filePath(QStringLiteral("domain/defaults.json"));
    {
        JsonFileUserDefaults d(path);
        d.setValue("bool", true);
        d.setValue("int", 42);
        d.setValue("real", 2.0);
        d.setValue("digits", QStringLiteral("20000"));
        // The length is given because the data starts with a zero byte, which would otherwise end
        // it at once: two control bytes and the six characters of {json} make 8.
        d.setValue("data", QByteArray("\x00\x01{json}", 8));
        d.setValue("array", QVariantList{5000.0, 5000.0});
        // The largest unsigned 64-bit number does not fit a signed one, so it has to come back as
        // qulonglong while 42 comes back as qlonglong.
        d.setValue("big", QVariant::fromValue<qulonglong>(0xFFFFFFFFFFFFFFFFull));
        d.setValue("map", QVariantMap{{"a", QStringLiteral("b")}});
    }
    // The first domain is gone by now, so every kind checked below was worked out from the file
    // alone.
    JsonFileUserDefaults d(path);
    struct Case { const char* key; QMetaType::Type type; };
    for (const Case& c : {Case{"bool", QMetaType::Bool}, Case{"int", QMetaType::LongLong},
                          Case{"real", QMetaType::Double}, Case{"digits", QMetaType::QString},
                          Case{"data", QMetaType::QByteArray}, Case{"array", QMetaType::QVariantList},
                          Case{"big", QMetaType::ULongLong}, Case{"map", QMetaType::QVariantMap}}) {
        EXPECT_EQ(d.value(c.key).typeId(), c.type) << c.key;
    }
    EXPECT_EQ(d.value("data").toByteArray(), QByteArray("\x00\x01{json}", 8));
    // A whole-numbered real must stay a real inside an array as well: 5000.0 may not come back as
    // the integer 5000.
    EXPECT_EQ(d.value("array").toList().at(0).typeId(), QMetaType::Double);
    EXPECT_EQ(d.value("big").toULongLong(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_FALSE(d.value("absent").isValid());
}

TEST(JsonFileUserDefaults, RemovingAndInvalidValues) {
    QTemporaryDir dir;
    JsonFileUserDefaults d(dir.filePath("defaults.json"));
    d.setValue("k", QStringLiteral("v"));
    // An invalid value must act as a removal and not be stored as a key that holds nothing.
    d.setValue("k", QVariant());
    EXPECT_FALSE(d.value("k").isValid());
    d.setValue("k", QStringLiteral("v"));
    d.removeValue("k");
    // The check goes through a new domain, so it shows that the removal was written and not just
    // made in memory.
    EXPECT_FALSE(JsonFileUserDefaults(dir.filePath("defaults.json")).value("k").isValid());
}

TEST(JsonFileUserDefaults, UnreadableFileIsKeptAsideAndReadsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    writeAll(path, "{ not json");
    JsonFileUserDefaults d(path);
    EXPECT_FALSE(d.value("anything").isValid());
    // Writing after the bad file was moved must create a new defaults.json and leave the moved one
    // untouched, which the next checks compare byte for byte.
    d.setValue("k", true);
    const QStringList aside = QDir(dir.path()).entryList({"defaults.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), QByteArray("{ not json"));
    EXPECT_TRUE(JsonFileUserDefaults(path).value("k").toBool());
}

TEST(JsonFileUserDefaults, FailedWriteKeepsThePreviousFileByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    JsonFileUserDefaults d(path);
    d.setValue("kept", QStringLiteral("value"));
    const QByteArray before = readAll(path);
    // Without this, an empty file before and after would satisfy the comparison below.
    ASSERT_FALSE(before.isEmpty());
    {
        zentrope::testing::FullDisk full;
        d.setValue("lost", QStringLiteral("x"));
        // A removal rewrites the file just as a new value does, so it too must leave the old
        // contents in place.
        d.removeValue("kept");
    }
    EXPECT_EQ(readAll(path), before);
    // Hidden files are listed as well, so a temporary file left by either failed write would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});
    EXPECT_EQ(JsonFileUserDefaults(path).value("kept").toString(), QStringLiteral("value"));
}

TEST(JsonFileUserDefaults, RemovesOnlyItsOwnInterruptedWritesAtStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    writeAll(path, R"({"k": true})");
    // Only the first name is a leftover of this domain: its own file name, a dot and six
    // characters. The others differ in one respect each: a file set aside earlier, another file's
    // leftover, and a suffix of eight characters.
    for (const char* name : {"defaults.json.aB3xYz", "defaults.json.unreadable-20260101T000000", "other.json.aB3xYz",
                             "defaults.json.toolong1"})
        writeAll(dir.filePath(name), "{");
    JsonFileUserDefaults d(path);
    EXPECT_TRUE(d.value("k").toBool());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"defaults.json", "defaults.json.toolong1", "defaults.json.unreadable-20260101T000000",
                           "other.json.aB3xYz"}));
}

// Files that crashed, hung or exhausted memory at launch now read as empty and are set aside.
TEST(JsonFileUserDefaults, HostileFilesAreSetAsideAndReadEmpty) {
    // About 98 KB, far smaller than the next text, so it is the depth that has this one refused.
    // The large text is flat and well-formed, which leaves its size as the only reason.
    const QByteArray deep = QByteArray("{\"k\":") + QByteArray(49'000, '[') + QByteArray(49'000, ']') + "}";
    const QByteArray large = "{\"k\": \"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}";
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so
    // these cases would hang or fill memory if the path were simply opened and read to its end.
    const Case cases[] = {
        {"deeply nested", [&](const QString& p) { writeAll(p, deep); }},
        {"larger than a settings file", [&](const QString& p) { writeAll(p, large); }},
        {"FIFO", [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"symlink to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        c.make(path);
        JsonFileUserDefaults d(path);
        EXPECT_FALSE(d.value("k").isValid()) << c.name;
        EXPECT_EQ(asideFiles(dir).size(), 1) << c.name;
        // With the obstacle moved away the path is free again, and the domain must work normally
        // from here on.
        d.setValue("k", true);
        EXPECT_TRUE(JsonFileUserDefaults(path).value("k").toBool()) << c.name;
    }
}

TEST(JsonFileUserDefaults, NestingIsBoundedWhenWritingAndReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    {
        JsonFileUserDefaults d(path);
        // The outermost array counts as level 1, so nested(32) ends exactly at level 32 and is
        // kept, while nested(33) goes one level further and is dropped whole.
        d.setValue("deepest", nested(32));
        d.setValue("tooDeep", nested(33));
        EXPECT_FALSE(d.value("tooDeep").isValid());
    }
    JsonFileUserDefaults d(path);
    EXPECT_EQ(d.value("deepest"), nested(32));
    // Whatever the domain agreed to write it must also agree to read, or its own file would be set
    // aside at the next start.
    EXPECT_TRUE(asideFiles(dir).isEmpty());
}

// One setting holding bytes that are not text (a file edited by hand in another encoding, a
// torn write) is set aside alone: every other setting, the workflows' data among them, is
// read; the file as it was is kept beside, and the next start reads the rest without loss.
TEST(JsonFileUserDefaults, ASettingThatIsNotTextIsSetAsideAlone) {
    struct Case {
        const char* name;
        QByteArray bad;
    };
    // All but the last value break the rules of UTF-8. The last is good UTF-8, but JSON does not
    // allow an unescaped line break inside a string.
    const Case cases[] = {
        {"Latin-1 byte", "caf\xE9"},
        {"lone continuation byte", "a\x80z"},
        {"overlong slash", "\xC0\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"beyond Unicode", "\xF4\x90\x80\x80"},
        {"cut-off sequence", "\xE2\x82"},
        {"raw line break", "two\nlines"},
    };
    const QByteArray workflows = QByteArray("{\"workflows\":[]}").toBase64();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool nestedBad : {false, true}) {
            SCOPED_TRACE(nestedBad);
            QTemporaryDir dir;
            const QString path = dir.filePath("defaults.json");
            // In the nested form the bad text sits in a dictionary inside an array. The whole
            // top-level setting has to go then, not just the inner text.
            const QByteArray badValue = nestedBad ? "[\"ok\", {\"name\": \"" + c.bad + "\"}]" : "\"" + c.bad + "\"";
            const QByteArray text = "{\"agentAccess\": true, \"bad\": " + badValue + ", \"name\": \"ğ \\\" \\u00e9\",\n"
                                    " \"zentrope.captureWorkflows\": {\"$data\": \"" + workflows + "\"}, \"count\": 3}";
            writeAll(path, text);
            {
                JsonFileUserDefaults d(path);
                EXPECT_FALSE(d.value("bad").isValid());
                EXPECT_TRUE(d.value("agentAccess").toBool());
                EXPECT_EQ(d.value("name").toString(), QStringLiteral("ğ \" é"));
                EXPECT_EQ(d.value("zentrope.captureWorkflows").toByteArray(), QByteArray("{\"workflows\":[]}"));
                EXPECT_EQ(d.value("count").toLongLong(), 3);
            }
            const QStringList aside = asideFiles(dir);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readAll(dir.filePath(aside.first())), text);
            JsonFileUserDefaults reopened(path);
            // Five settings were written and one was bad, which leaves agentAccess, name,
            // zentrope.captureWorkflows and count.
            EXPECT_EQ(reopened.keys().size(), 4);
            // No setting was changed in between, so opening the file the first time must already
            // have left one that reads whole.
            EXPECT_EQ(asideFiles(dir).size(), 1) << "nothing is set aside a second time";
        }
    }
}

TEST(JsonFileUserDefaults, ABadByteInASettingsNameSetsAsideThatSettingAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // The unreadable name belongs to a dictionary, so its value must be skipped along with it for
    // "also" to be found. The keys come back sorted, not in file order.
    writeAll(path, "{\"kept\": 1, \"caf\xE9\": {\"inner\": true}, \"also\": [2]}");
    JsonFileUserDefaults d(path);
    EXPECT_EQ(d.keys(), (QStringList{"also", "kept"}));
}

// A change that cannot be stored is gone at the next start: whoever listens hears of it once
// for a run of failed writes, and again after the disk took a write in between.
TEST(JsonFileUserDefaults, AFailedWriteIsReportedOncePerRunOfFailures) {
    QTemporaryDir dir;
    JsonFileUserDefaults d(dir.filePath("defaults.json"));
    QStringList reasons;
    // The handler runs on the thread that makes the change, so the list needs no lock and is
    // complete when setValue returns.
    d.setOnWriteFailure([&](const QString& reason) { reasons.append(reason); });
    {
        zentrope::testing::FullDisk full;
        d.setValue("a", 1);
        d.setValue("b", 2);
    }
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_FALSE(reasons.first().isEmpty());
    // This write succeeds, which reports nothing but ends the run of failures, so the failed
    // removal below counts as a new one.
    d.setValue("c", 3);
    EXPECT_EQ(reasons.size(), 1);
    {
        zentrope::testing::FullDisk full;
        d.removeValue("c");
    }
    EXPECT_EQ(reasons.size(), 2);
}

// A link planted at the settings file is replaced by the file; what it pointed at is kept.
TEST(JsonFileUserDefaults, ALinkAtTheSettingsFileIsReplacedNotWrittenThrough) {
    QTemporaryDir dir;
    const QString target = dir.filePath("notes.json");
    writeAll(target, R"({"k": true})");
    const QString path = dir.filePath("defaults.json");
    // The link leads to a readable settings object, so opening the path and writing to it would
    // change notes.json.
    ASSERT_TRUE(QFile::link(target, path));
    JsonFileUserDefaults d(path);
    d.setValue("other", 2);
    EXPECT_EQ(readAll(target), QByteArray(R"({"k": true})"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(JsonFileUserDefaults(path).value("other").toLongLong(), 2);
}

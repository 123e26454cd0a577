/*
 * Checks how the remembered folder, format and 1x choice go into a defaults domain and come back
 * out. Values are planted or inspected directly in an in-memory domain, so the reading and the
 * writing sides are tested apart from each other. The folder test also works on a real temporary
 * directory, since that reading depends on the disk as well as on the stored path.
 */
#include "SavedOutputPreferences.h"

#include "MemoryUserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

namespace P = SavedOutputPreferences;

TEST(SavedOutputPreferences, FreshDomainReadsDefaults) {
    platform::MemoryUserDefaults defaults;
    EXPECT_FALSE(P::lastFolder(defaults));
    EXPECT_EQ(P::format(defaults), SavedImageFormat::png);
    EXPECT_FALSE(P::saveAtOneX(defaults));
}

TEST(SavedOutputPreferences, StoredValuesOfTheWrongKindReadAsDefaults) {
    struct Case {
        QVariant format;
        SavedImageFormat readFormat;
        QVariant oneX;
        bool readOneX;
    };
    // Readings are strict about kind and spelling: "JPEG" in capitals, a byte array and the number
    // 1 all fall back, though QVariant could convert the last two.
    const Case cases[] = {
        {QStringLiteral("jpeg"), SavedImageFormat::jpeg, true, true},
        {QStringLiteral("pdf"), SavedImageFormat::pdf, false, false},
        {QStringLiteral("JPEG"), SavedImageFormat::png, QStringLiteral("true"), false},
        {QByteArray("pdf"), SavedImageFormat::png, qlonglong(1), false},
    };
    for (const Case& c : cases) {
        platform::MemoryUserDefaults defaults;
        defaults.setValue(P::formatKey, c.format);
        defaults.setValue(P::oneXKey, c.oneX);
        EXPECT_EQ(P::format(defaults), c.readFormat) << c.format.toString().toStdString();
        EXPECT_EQ(P::saveAtOneX(defaults), c.readOneX) << c.oneX.toString().toStdString();
    }
}

TEST(SavedOutputPreferences, WritesUseTheSettingsKinds) {
    platform::MemoryUserDefaults defaults;
    P::setFormat(SavedImageFormat::jpeg, defaults);
    P::setSaveAtOneX(true, defaults);
    // The keys are spelt out so that changing a key constant fails here.
    EXPECT_EQ(defaults.value("zentrope.savedOutputFormat"), QVariant(QStringLiteral("jpeg")));
    EXPECT_EQ(defaults.value("zentrope.savedOutputOneX"), QVariant(true));
}

TEST(SavedOutputPreferences, RemembersTheParentFolderWhileItExists) {
    QTemporaryDir root;
    const QString folder = root.filePath("shots");
    ASSERT_TRUE(QDir().mkdir(folder));
    platform::MemoryUserDefaults defaults;

    // The file itself is never created: only its parent path is taken.
    P::rememberFolder(folder + "/Zentrope Capture.png", defaults);
    EXPECT_EQ(defaults.value(P::lastFolderKey), QVariant(folder));
    EXPECT_EQ(P::lastFolder(defaults), folder);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(P::lastFolder(defaults));
    EXPECT_EQ(defaults.value(P::lastFolderKey), QVariant(folder)) << "a stale path stays stored";

    QFile file(root.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The path exists here, so a test for mere existence would not be enough.
    defaults.setValue(P::lastFolderKey, file.fileName());
    EXPECT_FALSE(P::lastFolder(defaults)) << "a file is not a folder";
}

} // namespace
} // namespace zentrope

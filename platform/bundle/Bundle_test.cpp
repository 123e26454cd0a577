/*
 * Checks Bundle against temporary folders, one filled by hand and one left empty, and then against
 * the program's own bundle.
 */
#include "Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zentrope::platform::Bundle;

TEST(Bundle, ReadsInformationAndLocalizations) {
    QTemporaryDir dir;
    QFile info(dir.filePath("Info.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"CFBundleIdentifier":"com.zentrope.app.dev","CFBundleShortVersionString":"1.2.3"})");
    // Closing flushes the text to disk before Bundle opens the file for itself.
    info.close();
    QDir(dir.path()).mkpath("de.lproj");
    QDir(dir.path()).mkpath("pt_BR.lproj");

    const Bundle bundle(dir.path());
    EXPECT_EQ(bundle.identifier(), QStringLiteral("com.zentrope.app.dev"));
    EXPECT_EQ(bundle.infoValue("CFBundleShortVersionString").toString(), "1.2.3");
    // Info.json sits in the same folder but is no directory, so it is not listed.
    EXPECT_EQ(bundle.localizations(), (QStringList{"de", "pt_BR"}));
    EXPECT_TRUE(bundle.pathForLocalization("de").has_value());
    EXPECT_FALSE(bundle.pathForLocalization("fr").has_value());
}

TEST(Bundle, MissingInformationGivesNoIdentifier) {
    QTemporaryDir dir;
    EXPECT_FALSE(Bundle(dir.path()).identifier().has_value());
    EXPECT_TRUE(Bundle(dir.path()).info().isEmpty());
}

// main() keeps the folder it found first, so the variable has to be set before the first call in
// the process.
TEST(Bundle, TheBuildTreeBundleCarriesTheConfiguredIdentifier) {
    // The test runner points ZENTROPE_SHARE_DIR at the build tree's share/zentrope.
    EXPECT_EQ(Bundle::main().identifier(), QStringLiteral(ZENTROPE_BUNDLE_ID));
    EXPECT_TRUE(Bundle::main().pathForLocalization("en").has_value());
}

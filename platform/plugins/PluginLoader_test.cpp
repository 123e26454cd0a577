#include "PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zentrope::platform::PluginLoader;

// The folder is found from the program's own file, as installed: bin/ beside lib/zentrope/plugins.
TEST(PluginLoader, FolderIsBesideTheProgramsOwnFolder) {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QDir prefix(QFileInfo(program).absolutePath() + QStringLiteral("/.."));
    EXPECT_EQ(PluginLoader::folder(), QDir::cleanPath(prefix.absolutePath() + QStringLiteral("/lib/zentrope/plugins")));
}

// A module that is not there, or lacks the entry asked for, is an error that names the file and
// the reason, asked again with the same answer; the current folder is never looked in.
TEST(PluginLoader, MissingModulesAndEntriesAreErrorsThatSayWhich) {
    const auto missing = PluginLoader::resolve(QStringLiteral("no-such-module"), "entry");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().contains(PluginLoader::folder() + QStringLiteral("/no-such-module.so"))) << missing.error().toStdString();
    EXPECT_EQ(PluginLoader::resolve(QStringLiteral("no-such-module"), "entry").error(), missing.error());

    // Every service's module is built with the tests; this one has only its own entry.
    const auto wrongEntry = PluginLoader::resolve(QStringLiteral("barcodes"), "zentrope_video_module");
    ASSERT_FALSE(wrongEntry.has_value());
    EXPECT_TRUE(wrongEntry.error().contains(QStringLiteral("zentrope_video_module")));
    EXPECT_TRUE(PluginLoader::resolve(QStringLiteral("barcodes"), "zentrope_barcodes_module").has_value());

    // A working module in the current folder is not one of ours.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(PluginLoader::folder() + QStringLiteral("/barcodes.so"), elsewhere.filePath("planted.so")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const auto planted = PluginLoader::resolve(QStringLiteral("planted"), "zentrope_barcodes_module");
    QDir::setCurrent(previous);
    EXPECT_FALSE(planted.has_value());
}

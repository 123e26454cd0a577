/*
 * Runs the login item against temporary folders, so the user's real autostart entry is never
 * touched. The tests follow the file through being written, hidden and removed, force a failure,
 * and compare the Exec quoting with exact strings. The sample program path holds a space to show
 * that quoting reaches the written file.
 */
#include "XdgAutostartLoginItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

XdgAutostartLoginItem itemIn(const QString& configHome) {
    return XdgAutostartLoginItem({configHome, QStringLiteral("com.zentrope.app"), QStringLiteral("Zentrope"),
                                  QStringLiteral("/opt/my apps/zentrope")});
}

// An unreadable file gives empty contents, so the checks on the text fail.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(XdgAutostartLoginItem, EnablingWritesTheEntryAndDisablingRemovesIt) {
    QTemporaryDir home;
    // The "config" folder does not exist yet, so enabling has to create it along with "autostart".
    XdgAutostartLoginItem item = itemIn(home.path() + QStringLiteral("/config"));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.filePath(), home.path() + QStringLiteral("/config/autostart/com.zentrope.app.desktop"));

    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    const QByteArray text = contents(item.filePath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/zentrope\"\n"));

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(QFile::exists(item.filePath()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(false)) << "removing an absent entry is no failure";
}

TEST(XdgAutostartLoginItem, AnEntryHiddenByTheDesktopIsOff) {
    QTemporaryDir home;
    XdgAutostartLoginItem item = itemIn(home.path());
    ASSERT_TRUE(item.setEnabled(true));
    QFile file(item.filePath());
    // Appending is enough because [Desktop Entry] is the file's only group, so the new key falls
    // inside it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItem, AFailureCarriesTheSystemsDescription) {
    QTemporaryDir home;
    // A configuration folder under a regular file cannot be made, even by root.
    QFile blocker(home.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The regular file stands in as the configuration home, so making "autostart" below it fails
    // before any entry is written.
    XdgAutostartLoginItem item = itemIn(blocker.fileName());
    const auto result = item.setEnabled(true);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItem, ExecQuotesWhatTheShellAndFieldCodesWouldRead) {
    // The raw strings show the value as it stands in the file, after both layers of escaping. In
    // the last case the path has one backslash: quoting makes it two, and string escaping makes it
    // four.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/zentrope", R"("/usr/bin/zentrope")"},
        {"/a b/$HOME/`x`", R"("/a b/\\$HOME/\\`x\\`")"},
        {"/a\"b/%f", R"("/a\\"b/%%f")"},
        {"/a\\b", R"("/a\\\\b")"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::execValue(QString::fromUtf8(test.path)), QString::fromUtf8(test.exec))
            << test.path;
    }
}

} // namespace
} // namespace zentrope::platform

/*
 * Tests how Exec lines are split and how DesktopWorkspace lists, watches and launches
 * applications. The first two tests feed tables to the static execArguments and need no desktop.
 * The listing test shows real windows and so needs an X server with a window manager that keeps
 * the client list and the active window up to date. The launch test uses only temporary entry
 * files.
 */
#include "DesktopWorkspace.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

TEST(Workspace, ExecLinesBecomeArgumentVectorsWithoutFieldCodes) {
    struct Case {
        QString exec;
        QStringList arguments;
    };
    // No files are passed here, so "%u" and "%F" vanish without leaving an empty argument. Inside
    // quotes \" becomes a plain quote and ";" stays text, as no shell is involved. An unclosed
    // quote makes the whole line invalid.
    const Case cases[] = {
        {"firefox %u", {"firefox"}},
        {"\"/opt/My App/app\" --flag %F", {"/opt/My App/app", "--flag"}},
        {"sh -c \"echo \\\"hi\\\"; rm x\"", {"sh", "-c", "echo \"hi\"; rm x"}},
        {"app 100%%", {"app", "100%"}},
        {"\"unterminated", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Workspace::execArguments(c.exec), c.arguments) << c.exec.toStdString();
}

TEST(Workspace, FieldCodesTakeTheFilesAsWholeArguments) {
    struct Case {
        QString exec;
        QStringList files;
        QStringList arguments;
    };
    // A name with spaces or ";" stays one argument, even when "%f" is only part of it. "%F"
    // spreads two files over two arguments, while "%i" and "%c" are dropped, although a file is
    // given.
    const Case cases[] = {
        {"gimp %U", {"/tmp/a b.png"}, {"gimp", "/tmp/a b.png"}},
        {"viewer --open=%f", {"/tmp/x;rm -rf ~.png"}, {"viewer", "--open=/tmp/x;rm -rf ~.png"}},
        {"multi %F --end", {"/a", "/b"}, {"multi", "/a", "/b", "--end"}},
        {"plain %i %c", {"/a"}, {"plain"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Workspace::execArguments(c.exec, c.files), c.arguments) << c.exec.toStdString();
}

TEST(Workspace, ListsThisApplicationsWindowUnderItsDesktopEntry) {
    QTemporaryDir data;
    QDir().mkpath(data.filePath("applications"));
    QFile entry(data.filePath("applications/org.example.Fixture.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Fixture\nName[de]=Vorrichtung\nExec=true %U\n"
                "StartupWMClass=zentrope_workspace_tests\nMimeType=x-scheme-handler/fixture;\n");
    entry.close();
    // Set before the first listing, because the folders to scan are derived from this variable.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    QWidget window;
    window.setWindowTitle("workspace");
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    DesktopWorkspace workspace;
    const std::int64_t self = QCoreApplication::applicationPid();
    std::optional<RunningApplication> found;
    // The window manager lists the window some time after show(), so the query is repeated. ASSERT
    // stops the test here, since found is dereferenced below.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (const RunningApplication& application : workspace.runningApplications())
            if (application.processIdentifier == self) found = application;
        return found.has_value();
    }));
    EXPECT_TRUE(found->isRegular);
    EXPECT_EQ(found->bundleIdentifier, "org.example.Fixture");
    EXPECT_EQ(found->bundleURL, QUrl::fromLocalFile(data.filePath("applications/org.example.Fixture.desktop")));
    // Expects the plain Name, so the test must not run under a German locale, where "Name[de]"
    // would win.
    EXPECT_EQ(found->localizedName, "Fixture");
    // The path comes from the /proc link, which has symbolic links resolved, so the expected one
    // is made canonical too.
    EXPECT_EQ(found->executablePath, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_TRUE(testing::waitUntil([&] { return workspace.frontmostApplication() == self; }));

    int notices = 0;
    const int token = workspace.observeActivation([&] { ++notices; });
    // A second window of the same process: the frontmost application stays the same, but the
    // active window changes, and that alone has to raise a notice.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(testing::waitUntil([&] { return notices > 0; }));
    // The handler refers to the local notices, so it must not outlive this scope.
    workspace.unobserveActivation(token);
}

TEST(DesktopWorkspace, AnApplicationThatCannotStartSaysWhy) {
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("gone.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/zentrope-test-app %f\n");
    file.close();
    DesktopWorkspace workspace;
    // The entry is readable and its command well formed, so the failure comes from starting the
    // program and carries the system's reason.
    const auto launched = workspace.launchApplication(QUrl::fromLocalFile(entry));
    ASSERT_FALSE(launched);
    EXPECT_FALSE(launched.error().isEmpty());
    const auto opened = workspace.openFile(QStringLiteral("/tmp/shot.png"), QUrl::fromLocalFile(entry));
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.error().isEmpty());
    // A missing entry file yields no Exec line, so nothing is started and the reason is empty.
    EXPECT_TRUE(workspace.launchApplication(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.desktop")))) ==
                std::unexpected(QString()))
        << "no command, no reason to give";
}

} // namespace
} // namespace zentrope::platform

#include "DesktopWorkspace.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

// Stands in for the file manager on the test's private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// Takes the folders the desktop would be asked to open.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened += url; }
};

const QString path = QStringLiteral("/tmp/a folder/shot #1.png");

// The request is made without waiting for the answer, on the thread that also serves the
// file manager here: a blocking call would wait for itself.
TEST(DesktopWorkspace, RevealAsksTheFileManagerWithoutWaitingAndOpensNoFolderBeside) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager manager;
    FolderOpener folders;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    DesktopWorkspace workspace;
    EXPECT_TRUE(workspace.revealFile(path));
    EXPECT_TRUE(manager.shown.isEmpty()) << "answered before returning";
    EXPECT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    testing::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(folders.opened.isEmpty());
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
}

TEST(DesktopWorkspace, WithoutAFileManagerRevealOpensTheFolderOnce) {
    FolderOpener folders;
    DesktopWorkspace workspace;
    EXPECT_TRUE(workspace.revealFile(path));
    EXPECT_TRUE(testing::waitUntil([&] { return !folders.opened.isEmpty(); }));
    testing::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a folder"))});
}

} // namespace
} // namespace zentrope::platform

#include "FileManagerReveal_test.moc"

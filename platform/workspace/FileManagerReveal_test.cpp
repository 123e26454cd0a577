#include "DesktopWorkspace.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

// Stands in for the file manager on the test's private session bus, on a connection of its own
// as a real file manager would be; a slow one takes the call and does not answer.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(bool answers)
        : answers_(answers), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManager"))) {}
    ~FakeFileManager() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    }
    bool start() {
        return bus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        shown += uris;
        if (!answers_) setDelayedReply(true);
    }

private:
    bool answers_;
    QDBusConnection bus_;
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

// The request returns at once; the file manager, answering or slow, is the only window asked
// for: the folder is not opened beside it. (Waiting on the main thread for a slow one used to
// end after 3 s in a second window, the folder's.)
TEST(DesktopWorkspace, RevealAsksTheFileManagerWithoutWaitingAndOpensNoFolderBeside) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answering" : "slow");
        FakeFileManager manager(answers);
        ASSERT_TRUE(manager.start());
        FolderOpener folders;
        DesktopWorkspace workspace;
        EXPECT_TRUE(workspace.revealFile(path));
        EXPECT_TRUE(manager.shown.isEmpty()) << "the call waited for the answer";
        EXPECT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
        EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
        testing::spinEventLoop(std::chrono::milliseconds(3500));
        EXPECT_TRUE(folders.opened.isEmpty());
    }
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

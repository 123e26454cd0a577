#include "DesktopWorkspace.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <thread>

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

TEST(DesktopWorkspace, RevealAsksTheFileManagerForTheFile) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    // The call blocks on the bus this very thread serves, so it is made from another one.
    const QString path = QStringLiteral("/tmp/a folder/shot #1.png");
    bool revealed = false;
    std::thread caller([&] { revealed = DesktopWorkspace().revealFile(path); });
    EXPECT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
    caller.join();
    EXPECT_TRUE(revealed);
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
}

} // namespace
} // namespace zentrope::platform

#include "FileManagerReveal_test.moc"

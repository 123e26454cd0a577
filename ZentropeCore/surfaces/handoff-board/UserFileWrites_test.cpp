// Every writer of a file the user keeps, on a disk that takes no byte more: each reports the
// failure with the system's reason and leaves the user's existing file whole.
#include "HandoffBoardWindowController.h"
#include "SavedOutputPanel.h"
#include "StepGuideExportPanel.h"
#include "XdgAutostartLoginItem.h"

#include "MemoryUserDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

QImage picture() {
    QImage image(64, 48, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(30, 120, 200));
    return image;
}

// A file that cannot be opened reads as an empty array, which never equals the 16,000 old bytes,
// so a lost file fails the comparison as a changed one does.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One row of the table the test runs through. The test puts the old file at fileName, so each
// write function must end up at that same path inside the folder it is given.
struct Writer {
    const char* name;
    QString fileName;
    // Writes to the file in the folder; the failure's text, or none when it was written.
    std::function<std::optional<QString>(const QString& folder, platform::UserDefaults& defaults)> write;
};

// Brings the writers' two error types down to one optional text. An error that carries no text
// becomes an empty string, not nullopt, so it still counts as a failure and the test's isEmpty
// check can reject it.
template <typename T, typename E>
std::optional<QString> failure(const std::expected<T, E>& result) {
    if (result) return std::nullopt;
    // The choice must be made at compile time, because a plain QString has no value_or and the
    // other branch would not compile for it.
    if constexpr (std::is_same_v<E, QString>) return result.error();
    else return result.error().value_or(QString());
}

std::vector<Writer> writers() {
    return {
        {"saved capture", QStringLiteral("capture.png"),
         [](const QString& folder, platform::UserDefaults& defaults) {
             return failure(SavedOutputPanel::save(picture(), 1, folder + QStringLiteral("/capture.png"),
                                                   SavedImageFormat::png, false, defaults));
         }},
        {"exported guide", QStringLiteral("guide.html"),
         [](const QString& folder, platform::UserDefaults& defaults) {
             const std::vector<StepGuide::Step> steps{{1, QStringLiteral("One"), makeImageRef(picture()), 1},
                                                      {2, QStringLiteral("Two"), makeImageRef(picture()), 1}};
             return failure(StepGuideExportPanel::write(steps, folder + QStringLiteral("/guide.html"),
                                                        StepGuideFormat::html, defaults));
         }},
        {"saved board", QStringLiteral("board.png"),
         [](const QString& folder, platform::UserDefaults&) {
             HandoffBoardWindowController controller;
             return failure(controller.writePNG(picture(), folder + QStringLiteral("/board.png")));
         }},
        {"login item", QStringLiteral("autostart/com.zentrope.app.desktop"),
         [](const QString& folder, platform::UserDefaults&) {
             platform::XdgAutostartLoginItem item({folder, QStringLiteral("com.zentrope.app"), QStringLiteral("Zentrope"),
                                                   QStringLiteral("/usr/bin/zentrope")});
             return failure(item.setEnabled(true));
         }},
    };
}

TEST(UserFileWrites, aFullDiskKeepsTheExistingFileAndIsReportedWithItsReason) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(writer.fileName);
        // The login item's file lies in an autostart subfolder that a new temporary folder lacks,
        // and opening a QFile creates no folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray old(16'000, 'x');
        {
            // The block closes the file, and so flushes QFile's buffer, before the disk is made
            // full.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(old), old.size());
        }
        platform::MemoryUserDefaults defaults;
        std::optional<QString> failed;
        {
            // The full disk lasts for this block alone; the result is declared outside it so the
            // checks and the second write run with room again.
            testing::FullDisk full;
            failed = writer.write(folder.path(), defaults);
        }
        // This one asserts because the next lines dereference the result.
        ASSERT_TRUE(failed) << "reported as written";
        EXPECT_FALSE(failed->isEmpty());
        // This is Qt's text for a device that has recorded no error, so it would mean the system's
        // reason was lost on the way.
        EXPECT_NE(*failed, QStringLiteral("Unknown error"));
        EXPECT_EQ(contents(path), old);
        // The folder held just the old file, so the count must still be 1. Hidden is needed
        // because entryList otherwise leaves out names that start with a dot.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "a temporary file was left";
        EXPECT_TRUE(defaults.keys().isEmpty()) << "a choice was remembered for a file never written";

        // With room again the same writer replaces the file.
        EXPECT_EQ(writer.write(folder.path(), defaults), std::nullopt);
        EXPECT_NE(contents(path), old);
    }
}

} // namespace
} // namespace zentrope

/*
 * Runs the PDF copy from image to clipboard with a temporary folder and in-memory clipboards. The
 * fixture points the capture store at its own folder before a test and undoes that afterwards, so
 * cases that reach the store use the fixture, while the two that only compute a value do without
 * it. Failures are judged from both ends: what the clipboard still holds and which files are left.
 */
#include "PDFClipboardExport.h"

#include "MemoryClipboard.h"
#include "TemporaryCaptureStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

namespace X = PDFClipboardExport;
namespace T = platform::ClipboardType;

// A clipboard that is cleared but takes nothing.
class RefusingClipboard final : public platform::Clipboard {
public:
    void clearContents() override { items_.clear(); }
    // Ignores the items, so the earlier text survives unless clearContents is called; a copy that
    // cleared first would be caught by the size check.
    void writeItems(const std::vector<platform::ClipboardItem>&) override {}
    std::vector<platform::ClipboardItem> items() const override { return items_; }
    std::vector<platform::ClipboardItem> items_{platform::ClipboardItem(T::plainText, "earlier")};
};

class PDFClipboardExportTest : public ::testing::Test {
protected:
    void SetUp() override { TemporaryCaptureStore::setFolder(folder_.path()); }
    // The store's folder is shared state, and the temporary directory is deleted with the fixture.
    // Without this reset, later tests would be pointed at a directory that is gone.
    void TearDown() override { TemporaryCaptureStore::setFolder(std::nullopt); }

    // At 100 pixels wide a page is 141 rows high, so 500 rows make four pages. Every row is
    // uniform, so the cuts fall at the nominal ends 141, 282 and 423.
    static QImage tallImage() {
        QImage image(100, 500, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::darkCyan);
        return image;
    }

    QTemporaryDir folder_;
};

TEST(PDFClipboardExport, IsTall) {
    struct Case {
        int width, height;
        bool tall;
    };
    // A height of exactly twice the width is not tall. The zero width needs its own check, since
    // 10 > 2 × 0 would otherwise count as tall.
    const Case cases[] = {{500, 1001, true}, {500, 1000, false}, {0, 10, false}, {10, 0, false}, {-1, 10, false}};
    for (const Case& c : cases) EXPECT_EQ(X::isTall(c.width, c.height), c.tall) << c.width << "x" << c.height;
}

TEST(PDFClipboardExport, ItemOffersTheFileURLThenThePath) {
    const platform::ClipboardItem item = X::pasteboardItem("/tmp/a b/Zentrope-1.pdf");
    EXPECT_EQ(item.types(), (QStringList{T::uriList, T::plainText}));
    // Trimming removes the CRLF line end before parsing, and the space in the path shows that the
    // encoding can be undone.
    EXPECT_EQ(QUrl::fromEncoded(item.data(T::uriList)->trimmed()), QUrl::fromLocalFile("/tmp/a b/Zentrope-1.pdf"));
    EXPECT_EQ(item.data(T::plainText), QByteArray("/tmp/a b/Zentrope-1.pdf"));
}

TEST_F(PDFClipboardExportTest, CopyStagesThePDFAndPutsTheFileOnTheClipboard) {
    platform::MemoryClipboard clipboard;
    // A fixed time makes the start of the file name predictable; the part after the last hyphen is
    // not compared.
    const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 7));
    const std::optional<QString> path = X::copy(tallImage(), 2, clipboard, now);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(folder_.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith("Zentrope-20250304-050607-"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));

    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items().front().representations(), X::pasteboardItem(*path).representations());
}

TEST_F(PDFClipboardExportTest, FailedPDFLeavesTheClipboardUntouched) {
    platform::MemoryClipboard clipboard;
    ASSERT_TRUE(clipboard.writeText("earlier"));
    // The change count would also reveal a clear followed by putting the same text back, which
    // comparing contents would miss.
    const int changes = clipboard.changeCount();
    // A null image has no pages, so the copy ends before a file is written.
    EXPECT_FALSE(X::copy(QImage(), 1, clipboard));
    EXPECT_EQ(clipboard.changeCount(), changes);
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

// Nothing is cleared before the new item is taken: a refused one leaves what was there.
TEST_F(PDFClipboardExportTest, RefusedItemLeavesTheEarlierContentsAndTheFileForExpiry) {
    RefusingClipboard clipboard;
    EXPECT_FALSE(X::copy(tallImage(), 1, clipboard));
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items()[0].data(T::plainText), QByteArray("earlier"));
    // The file is written before the clipboard is asked, so exactly one is left after the refusal.
    EXPECT_EQ(QDir(folder_.path()).entryList({"*.pdf"}, QDir::Files).size(), 1);
}

} // namespace
} // namespace zentrope

/*
 * Checks the PNG copy against two kinds of clipboard: an in-memory one that accepts items and a
 * local one whose writes do nothing. Each case is judged by what can be read back afterwards and,
 * for the refusal, by the returned flag as well.
 */
#include "ImagePasteboardWriter.h"

#include "MemoryClipboard.h"

#include <gtest/gtest.h>

using namespace zentrope;
namespace ClipboardType = platform::ClipboardType;

TEST(ImagePasteboardWriter, CopyOffersExactlyThePngBytes) {
    platform::MemoryClipboard clipboard;
    // Text goes in first, so the single item found at the end also shows that a copy replaces what
    // was there instead of adding to it.
    ASSERT_TRUE(clipboard.writeText(QStringLiteral("earlier")));
    const QByteArray first("\x89PNG first, not necessarily decodable");
    const QByteArray second("\x89PNG second");

    ImagePasteboardWriter::copy(first, clipboard);
    ImagePasteboardWriter::copy(second, clipboard);

    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].types(), QStringList{ClipboardType::png});
    EXPECT_EQ(items[0].data(ClipboardType::png), second);
}

// Another program keeps the selection: nothing is written over the user's contents, and the
// copy says so.
TEST(ImagePasteboardWriter, ARefusedWriteReportsFailureAndKeepsTheContents) {
    class Refusing final : public platform::Clipboard {
    public:
        void clearContents() override { kept.clear(); }
        // Takes nothing, so kept changes only if clearContents is called; the size check below
        // would then find it empty.
        void writeItems(const std::vector<platform::ClipboardItem>&) override {}
        std::vector<platform::ClipboardItem> items() const override { return kept; }
        std::vector<platform::ClipboardItem> kept{platform::ClipboardItem(ClipboardType::plainText, "mine")};
    } refusing;
    EXPECT_FALSE(ImagePasteboardWriter::copy(QByteArray("\x89PNG"), refusing));
    ASSERT_EQ(refusing.kept.size(), 1u);
    EXPECT_EQ(refusing.kept[0].data(ClipboardType::plainText), QByteArray("mine"));

    platform::MemoryClipboard taking;
    EXPECT_TRUE(ImagePasteboardWriter::copy(QByteArray("\x89PNG"), taking));
}

#include "ImagePasteboardWriter.h"

#include "MemoryClipboard.h"

#include <gtest/gtest.h>

using namespace zentrope;
namespace ClipboardType = platform::ClipboardType;

TEST(ImagePasteboardWriter, CopyOffersExactlyThePngBytes) {
    platform::MemoryClipboard clipboard;
    clipboard.writeText(QStringLiteral("earlier"));
    const QByteArray first("\x89PNG first, not necessarily decodable");
    const QByteArray second("\x89PNG second");

    ImagePasteboardWriter::copy(first, clipboard);
    ImagePasteboardWriter::copy(second, clipboard);

    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].types(), QStringList{ClipboardType::png});
    EXPECT_EQ(items[0].data(ClipboardType::png), second);
}

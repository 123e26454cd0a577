#include "QtClipboard.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(QtClipboard, AnItemOffersExactlyItsOwnTypes) {
    QtClipboard clipboard;
    const QByteArray png("\x89PNG not really", 15);
    clipboard.writeItems({ClipboardItem(ClipboardType::png, png)});
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].types(), QStringList{ClipboardType::png});
    EXPECT_EQ(items[0].data(ClipboardType::png), png);

    clipboard.writeItems({ClipboardItem(ClipboardType::plainText, "second")});
    EXPECT_FALSE(clipboard.items().at(0).data(ClipboardType::png).has_value());
    clipboard.clearContents();
    EXPECT_TRUE(clipboard.items().empty());
}

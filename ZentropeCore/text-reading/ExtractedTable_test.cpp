#include "ExtractedTable.h"

#include "MemoryClipboard.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(ExtractedTable, TabSeparatedTextKeepsEveryCellOnItsRow) {
    const ExtractedTable table({{"a\tb", "c\r\nd"}, {"e\u2028f", ""}});
    EXPECT_EQ(table.tabSeparatedText(), QStringLiteral("a b\tc  d\ne f\t"));
}

TEST(ExtractedTable, HtmlEscapesEachEntityOnce) {
    const ExtractedTable table({{"<b> & \"q\" 'x'", "x\ny"}, {"1", "2"}});
    EXPECT_EQ(table.html(), QStringLiteral("<meta charset=\"utf-8\"><table>\n"
                                           "<tr><td>&lt;b&gt; &amp; &quot;q&quot; 'x'</td><td>x y</td></tr>\n"
                                           "<tr><td>1</td><td>2</td></tr>\n"
                                           "</table>"));
    EXPECT_EQ(ExtractedTable::escaped(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
}

TEST(ExtractedTable, EmptyTable) {
    const ExtractedTable table;
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.tabSeparatedText(), QString());
    EXPECT_EQ(table.html(), QStringLiteral("<meta charset=\"utf-8\"><table>\n\n</table>"));
}

TEST(ExtractedTable, WritesOneItemWithThreeRepresentations) {
    platform::MemoryClipboard clipboard;
    clipboard.writeText(QStringLiteral("old"));
    const ExtractedTable table({{"a", "b"}, {"c", "d"}});
    EXPECT_TRUE(table.write(clipboard));
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].types(), (QStringList{platform::ClipboardType::plainText, platform::ClipboardType::tabSeparatedText,
                                             platform::ClipboardType::html}));
    EXPECT_EQ(items[0].data(platform::ClipboardType::plainText), QByteArray("a\tb\nc\td"));
    EXPECT_EQ(items[0].data(platform::ClipboardType::tabSeparatedText), QByteArray("a\tb\nc\td"));
    EXPECT_EQ(items[0].data(platform::ClipboardType::html), table.html().toUtf8());
}

} // namespace
} // namespace zentrope

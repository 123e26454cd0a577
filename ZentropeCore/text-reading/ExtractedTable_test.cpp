/*
 * Checks the text and HTML forms of a table and then what reaches the clipboard. The exact strings
 * pin down flattening, escaping and the place of every separator. The last test runs tables and
 * code against clipboards that keep everything, nothing or just the plain text, and looks at the
 * success that is reported.
 */
#include "ExtractedTable.h"

#include "ExtractedCode.h"
#include "MemoryClipboard.h"
#include "RefusingClipboard.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentrope {
namespace {

TEST(ExtractedTable, TabSeparatedTextKeepsEveryCellOnItsRow) {
    const ExtractedTable table({{"a\tb", "c\r\nd"}, {"e\u2028f", ""}});
    // CR and LF each become a space, hence the two between "c" and "d". The tab at the end stands
    // for the empty last cell.
    EXPECT_EQ(table.tabSeparatedText(), QStringLiteral("a b\tc  d\ne f\t"));
}

TEST(ExtractedTable, HtmlEscapesEachEntityOnce) {
    const ExtractedTable table({{"<b> & \"q\" 'x'", "x\ny"}, {"1", "2"}});
    EXPECT_EQ(table.html(), QStringLiteral("<meta charset=\"utf-8\"><table>\n"
                                           "<tr><td>&lt;b&gt; &amp; &quot;q&quot; 'x'</td><td>x y</td></tr>\n"
                                           "<tr><td>1</td><td>2</td></tr>\n"
                                           "</table>"));
    // Text that already looks like an entity is taken literally and escaped again, so that it
    // shows in HTML just as it was read. The apostrophe above stays as it is.
    EXPECT_EQ(ExtractedTable::escaped(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
}

TEST(ExtractedTable, EmptyTable) {
    const ExtractedTable table;
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.tabSeparatedText(), QString());
    // The blank line comes from joining no rows between the fixed opening and closing parts.
    EXPECT_EQ(table.html(), QStringLiteral("<meta charset=\"utf-8\"><table>\n\n</table>"));
}

TEST(ExtractedTable, WritesOneItemWithThreeRepresentations) {
    platform::MemoryClipboard clipboard;
    // Earlier contents are put there first so that the single item found below proves a
    // replacement and not an addition.
    ASSERT_TRUE(clipboard.writeText(QStringLiteral("old")));
    const ExtractedTable table({{"a", "b"}, {"c", "d"}});
    EXPECT_TRUE(table.write(clipboard));
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    // The types are expected in the order in which the table sets them, plain text first.
    EXPECT_EQ(items[0].types(), (QStringList{platform::ClipboardType::plainText, platform::ClipboardType::tabSeparatedText,
                                             platform::ClipboardType::html}));
    EXPECT_EQ(items[0].data(platform::ClipboardType::plainText), QByteArray("a\tb\nc\td"));
    EXPECT_EQ(items[0].data(platform::ClipboardType::tabSeparatedText), QByteArray("a\tb\nc\td"));
    EXPECT_EQ(items[0].data(platform::ClipboardType::html), table.html().toUtf8());
}

// A clipboard that keeps only the plain text of what it is given, as a clipboard manager that
// takes over the selection may.
class PlainTextOnlyClipboard final : public platform::Clipboard {
public:
    void clearContents() override { items_.clear(); }
    // Nothing is returned here, so the loss of the other forms shows only when the items are read
    // back. An item without plain text leaves no trace at all.
    void writeItems(const std::vector<platform::ClipboardItem>& items) override {
        items_.clear();
        for (const platform::ClipboardItem& item : items)
            if (const auto text = item.data(platform::ClipboardType::plainText))
                items_.emplace_back(platform::ClipboardType::plainText, *text);
    }
    std::vector<platform::ClipboardItem> items() const override { return items_; }

private:
    std::vector<platform::ClipboardItem> items_;
};

// A table or code copy is reported done only when the clipboard offers all of it.
TEST(ExtractedTable, ACopyIsDoneOnlyWhenTheClipboardOffersAllOfIt) {
    const ExtractedTable table({QStringList{QStringLiteral("a"), QStringLiteral("b")}});
    const ExtractedCode code({QStringLiteral("int x;")});
    platform::MemoryClipboard memory;
    platform::RefusingClipboard refusing;
    PlainTextOnlyClipboard plainTextOnly;
    const struct {
        const char* name;
        // Tables and code share no base class; wrapping the call lets both go through the same
        // loop.
        std::function<bool(platform::Clipboard&)> write;
        // A reference, because the clipboards are used through their abstract base. The same
        // objects serve several cases, so a later write meets what an earlier one left.
        platform::Clipboard& clipboard;
        bool done;
    } cases[] = {
        {"table", [&](platform::Clipboard& c) { return table.write(c); }, memory, true},
        {"table, refused", [&](platform::Clipboard& c) { return table.write(c); }, refusing, false},
        {"table without its HTML and tab-separated text", [&](platform::Clipboard& c) { return table.write(c); },
         plainTextOnly, false},
        {"code", [&](platform::Clipboard& c) { return code.write(c); }, memory, true},
        {"code, refused", [&](platform::Clipboard& c) { return code.write(c); }, refusing, false},
        {"code as plain text", [&](platform::Clipboard& c) { return code.write(c); }, plainTextOnly, true},
    };
    // On the plain-text clipboard the table fails, as two of its three forms are lost, while code
    // succeeds because plain text is all it offers.
    for (const auto& c : cases) EXPECT_EQ(c.write(c.clipboard), c.done) << c.name;
}

} // namespace
} // namespace zentrope

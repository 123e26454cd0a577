#include "Clipboard.h"

#include "MemoryClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace zentrope::platform;

namespace {

// A clipboard another program answers for: it takes the write, then offers what it likes.
class RewritingClipboard final : public Clipboard {
public:
    explicit RewritingClipboard(std::function<std::vector<ClipboardItem>(std::vector<ClipboardItem>)> rewrite)
        : rewrite_(std::move(rewrite)) {}
    void clearContents() override { items_.clear(); }
    void writeItems(const std::vector<ClipboardItem>& items) override { items_ = rewrite_(items); }
    std::vector<ClipboardItem> items() const override { return items_; }

private:
    std::function<std::vector<ClipboardItem>(std::vector<ClipboardItem>)> rewrite_;
    std::vector<ClipboardItem> items_{ClipboardItem(ClipboardType::plainText, "the user's text")};
};

ClipboardItem fileItem() {
    ClipboardItem item(ClipboardType::uriList, "file:///tmp/a%20b.mp4\r\n");
    item.set(ClipboardType::plainText, "/tmp/a b.mp4");
    return item;
}

} // namespace

// A write counts as done only when every representation given reads back as given: refused,
// replaced by someone else, cut short or thinned out, it is a failure, and a refused write
// leaves what the user had on the clipboard.
TEST(Clipboard, ReplacingContentsIsDoneOnlyWhenEveryRepresentationReadsBack) {
    using Items = std::vector<ClipboardItem>;
    struct Case {
        const char* name;
        std::function<Items(Items)> rewrite;
        bool done;
    };
    const Case cases[] = {
        {"taken as given", [](Items items) { return items; }, true},
        {"refused", [](Items) { return Items{ClipboardItem(ClipboardType::plainText, "the user's text")}; }, false},
        {"taken by another program at once", [](Items) { return Items{ClipboardItem(ClipboardType::plainText, "x")}; },
         false},
        {"a type dropped",
         [](Items) { return Items{ClipboardItem(ClipboardType::uriList, "file:///tmp/a%20b.mp4\r\n")}; }, false},
        {"bytes cut short",
         [](Items items) {
             items[0].set(ClipboardType::plainText, "/tmp/a");
             return items;
         },
         false},
        {"an address list given without its line end, handed back in the toolkit's form",
         [](Items items) {
             items[0].set(ClipboardType::uriList, "file:///tmp/a%20b.mp4\r\n");
             return items;
         },
         true},
        {"offered as one item with converted types added",
         [](Items items) {
             items[0].set(QStringLiteral("text/plain"), "/tmp/a b.mp4");
             return items;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewritingClipboard clipboard(c.rewrite);
        ClipboardItem given = fileItem();
        // As the Send to step gives it: the address alone, no line end.
        if (std::string_view(c.name).starts_with("an address list")) given.set(ClipboardType::uriList, "file:///tmp/a%20b.mp4");
        EXPECT_EQ(clipboard.replaceContents({given}), c.done);
        if (std::string_view(c.name) == "refused") {
            EXPECT_EQ(clipboard.items().at(0).data(ClipboardType::plainText), QByteArray("the user's text"));
        }
    }
}

TEST(Clipboard, NothingToOfferIsNotACopy) {
    MemoryClipboard clipboard;
    EXPECT_FALSE(clipboard.replaceContents({}));
    EXPECT_FALSE(clipboard.replaceContents({ClipboardItem()}));
}

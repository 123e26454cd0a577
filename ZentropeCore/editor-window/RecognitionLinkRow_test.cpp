/*
 * Checks what a link row shows, opens and copies for each kind of link, and how it shares out its
 * width. Links are opened through a replaceable function, which the first test swaps for a
 * recorder so that nothing is launched.
 */
#include "RecognitionLinkRow.h"

#include "ChromeButton.h"
#include "FoundLinkActions.h"
#include "RecognitionValueLabel.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

// Records the opened addresses for as long as it lives, then puts the former opener back, so one
// case can't affect the next.
struct OpenedLinks {
    // Initialised before the constructor body runs, so it holds the opener from before the swap.
    std::function<void(const QUrl&)> saved = FoundLinkActions::opener();
    std::vector<QUrl> urls;
    OpenedLinks() {
        FoundLinkActions::opener() = [this](const QUrl& url) { urls.push_back(url); };
    }
    ~OpenedLinks() { FoundLinkActions::opener() = saved; }
};

TEST(RecognitionLinkRow, showsOpensAndCopiesEachKindOfLink) {
    struct Case {
        FoundLink link;
        QString symbol;
        QString button;
        QString address;
        bool opens;
    };
    const Case cases[] = {
        {{FoundLink::Kind::email, QUrl(u"MAILTO:ann@example.org"_s), {}, {}}, u"envelope"_s, u"Write Email"_s,
         u"ann@example.org"_s, true},
        {{FoundLink::Kind::web, QUrl(u"https://example.com/a?b=1"_s), {}, {}}, u"link"_s, u"Open"_s,
         u"https://example.com/a?b=1"_s, true},
        {{FoundLink::Kind::web, QUrl(u"HTTP://example.com"_s), {}, {}}, u"link"_s, u"Open"_s, u"http://example.com"_s,
         true},
        {{FoundLink::Kind::web, QUrl(u"ftp://example.com/file"_s), {}, {}}, u"link"_s, u"Open"_s,
         u"ftp://example.com/file"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        OpenedLinks opened;
        RecognitionLinkRow row(c.link);
        std::vector<QString> copied;
        row.onCopy = [&](const QString& text) { copied.push_back(text); };
        EXPECT_EQ(row.symbolName(), c.symbol);
        EXPECT_EQ(row.openButton()->text(), c.button);
        EXPECT_EQ(row.addressLabel()->text(), c.address);
        EXPECT_EQ(row.openButton()->toolTip(), c.address);
        row.openClicked();
        row.copyClicked();
        EXPECT_EQ(opened.urls.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(copied, std::vector<QString>{c.address});
    }
}

TEST(RecognitionLinkRow, theAddressTakesTheRoomBeforeTheOpenButtonAndIsCutInTheMiddle) {
    // Over 300 characters can't fit beside the buttons, so the address has to be shortened.
    const QString longAddress = u"https://example.com/"_s + QString(300, u'x') + u"/end"_s;
    RecognitionLinkRow row({FoundLink::Kind::web, QUrl(longAddress), {}, {}});
    // Qt holds back the resize event of a hidden widget, and the row places its children in that
    // event.
    row.show();
    row.resize(360, 52);
    const QRect open = row.openButton()->geometry();
    EXPECT_EQ(row.copyButton()->geometry(), QRect(326, 14, 24, 24));
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap of 4.
    EXPECT_EQ(open.right() + 1 + 4, 326);
    EXPECT_GE(open.width(), 56);
    const QRect address = row.addressLabel()->geometry();
    EXPECT_EQ(address.left(), 42);
    EXPECT_EQ(address.right() + 1 + 8, open.left());
    EXPECT_LE(address.height(), 40);
    const QString shown = row.addressLabel()->displayedText(address.width());
    EXPECT_TRUE(shown.startsWith(u"https://example.com/"_s));
    EXPECT_TRUE(shown.endsWith(u"/end"_s));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(row.addressLabel()->toolTip(), longAddress);

    // Here the open button starts at 144 - 34 - 4 - 56 = 50 at most, which leaves the address
    // nothing.
    row.resize(144, 52);
    EXPECT_EQ(row.addressLabel()->width(), 0);
}

} // namespace
} // namespace zentrope

/*
 * Checks the chip's shortening, titles, menus and placement without opening a browser or popping
 * up a menu. Opened addresses go to a recording function put in place of the shared opener, and
 * menus to a presentMenu that merely keeps the pointer. Placement is read from the chip's geometry
 * after fit(), which needs a preceding show() with at least one link.
 */
#include "PreviewLinkChip.h"

#include "FoundLinkActions.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// The kind is given outright and not derived from the address, so a test can make a web link with
// an ftp scheme.
FoundLink web(const QString& url) { return {FoundLink::Kind::web, QUrl(url), {}, {}}; }
FoundLink email(const QString& url) { return {FoundLink::Kind::email, QUrl(url), {}, {}}; }

TEST(PreviewLinkChip, shortensLongTitlesInTheMiddleToExactlyTheLimit) {
    const QString of34(34, QLatin1Char('a'));
    const QString of35 = QString(17, QLatin1Char('b')) + QLatin1Char('x') + QString(17, QLatin1Char('e'));
    EXPECT_EQ(PreviewLinkChip::shortened(of34), of34);
    // The x and one e give way to the ellipsis: 17 + 1 + 16 = 34.
    EXPECT_EQ(PreviewLinkChip::shortened(of35), QString(17, QLatin1Char('b')) + QChar(0x2026) + QString(16, QLatin1Char('e')));
    // A limit of 4 keeps two characters in front and one behind.
    EXPECT_EQ(PreviewLinkChip::shortened(QStringLiteral("abcdef"), 4), QStringLiteral("ab…f"));
    EXPECT_EQ(PreviewLinkChip::shortened(QStringLiteral("abcdef"), 1), QStringLiteral("abcdef"));
}

TEST(PreviewLinkChip, oneLinkOpensAndNamesItsShortAddressAnEmailWithoutItsScheme) {
    std::vector<QUrl> opened;
    const auto saved = FoundLinkActions::opener();
    // The recorder refers to the local `opened`, so the saved opener has to be put back before the
    // test returns.
    FoundLinkActions::opener() = [&](const QUrl& url) { opened.push_back(url); };
    PreviewLinkChip chip;
    chip.show({web(QStringLiteral("HTTPS://www.example.com/docs/"))});
    EXPECT_FALSE(chip.isHidden());
    EXPECT_EQ(chip.title(), QStringLiteral("Open example.com/docs"));
    chip.clicked();
    chip.show({email(QStringLiteral("MAILTO:someone@example.com"))});
    EXPECT_EQ(chip.title(), QStringLiteral("Open someone@example.com"));
    EXPECT_EQ(chip.buttonToolTip(), QStringLiteral("someone@example.com"));
    chip.show({web(QStringLiteral("ftp://example.com/file"))});
    chip.clicked();
    // The email was never clicked and the ftp link is not opened, so the one entry is the first
    // web link.
    EXPECT_EQ(opened.size(), 1u);
    FoundLinkActions::opener() = saved;
}

TEST(PreviewLinkChip, severalLinksOfferAMenuAndAnEmptyListHidesWithoutClearing) {
    PreviewLinkChip chip;
    QMenu* presented = nullptr;
    // The menu is never shown; as the chip's child it is deleted along with it.
    chip.presentMenu = [&](QMenu* menu, QWidget*) { presented = menu; };
    chip.show({web(QStringLiteral("https://a.example")), email(QStringLiteral("mailto:b@example.com"))});
    EXPECT_EQ(chip.title(), QStringLiteral("2 links"));
    EXPECT_EQ(chip.buttonToolTip(), QStringLiteral("Links found in this capture"));
    chip.clicked();
    ASSERT_TRUE(presented);
    QStringList titles;
    for (QAction* item : presented->actions()) titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("https://a.example"), QStringLiteral("b@example.com"), QStringLiteral("-"),
                                   QStringLiteral("Copy All Links")}));
    chip.show({});
    EXPECT_TRUE(chip.isHidden());
    EXPECT_EQ(chip.title(), QStringLiteral("2 links"));

    // Declared after the chip, so it is destroyed first and removes the menu from its parent,
    // which then does not delete it again.
    std::unique_ptr<QMenu> one(PreviewLinkChip::contextMenu({web(QStringLiteral("https://a.example"))}, &chip));
    EXPECT_EQ(one->actions().front()->text(), QStringLiteral("Copy Link"));
    EXPECT_EQ(PreviewLinkChip::contextMenu({}, &chip), nullptr);
}

TEST(PreviewLinkChip, sitsInTheBottomRightCornerAndNarrowsToTheArea) {
    PreviewLinkChip chip;
    chip.show({web(QStringLiteral("https://example.com/a/very/long/path/that/goes/on/and/on"))});
    chip.fit(QRectF(10, 34, 320, 160));
    // QRect's bottom() and right() are the last pixel inside, hence the + 1.
    EXPECT_EQ(chip.geometry().bottom() + 1, 34 + 160 - 8);
    EXPECT_EQ(chip.geometry().right() + 1, 10 + 320 - 8);
    chip.fit(QRectF(10, 34, 100, 160));
    // 100 less a margin of 8 on either side.
    EXPECT_LE(chip.width(), 84);
}

} // namespace
} // namespace zentrope

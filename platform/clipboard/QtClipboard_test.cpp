/*
 * Runs the Qt clipboard class against the application's real clipboard, so a QGuiApplication must
 * exist before these tests start. Items go in through writeItems() or writeText() and are read
 * back either through items(), which gathers the offered formats into one item, or through the raw
 * QMimeData, which shows what other programs are offered. The clipboard is shared by the tests, so
 * each writes before it reads.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(QtClipboard, AnItemOffersExactlyItsOwnTypes) {
    QtClipboard clipboard;
    // 0x89 cannot start a UTF-8 sequence, so a detour through text would change these 15 bytes.
    const QByteArray png("\x89PNG not really", 15);
    clipboard.writeItems({ClipboardItem(ClipboardType::png, png)});
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].types(), QStringList{ClipboardType::png});
    EXPECT_EQ(items[0].data(ClipboardType::png), png);

    // A later write replaces the whole offer: the image must not linger beside the text.
    clipboard.writeItems({ClipboardItem(ClipboardType::plainText, "second")});
    EXPECT_FALSE(clipboard.items().at(0).data(ClipboardType::png).has_value());
    clipboard.clearContents();
    EXPECT_TRUE(clipboard.items().empty());
}

TEST(QtClipboard, TextIsOfferedUnderThePlainTextTargetsToo) {
    QtClipboard clipboard;
    const QString text = QStringLiteral("Grüße, 1\t2");
    EXPECT_TRUE(clipboard.writeText(text));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered->hasText());
    EXPECT_EQ(offered->text(), text);
    EXPECT_TRUE(offered->formats().contains(QStringLiteral("text/plain")));
    EXPECT_EQ(clipboard.items().at(0).data(ClipboardType::plainText), text.toUtf8());
}

TEST(QtClipboard, AFileItemOffersThePlainPathAsTextNotItsAddress) {
    // The order Send to and Copy as PDF build their items in: the address first, then the path.
    QtClipboard clipboard;
    const QString path = QStringLiteral("/home/u/my project/.zentrope/Zentrope-20260301-090507.png");
    ClipboardItem item(ClipboardType::png, QByteArray("\x89PNG", 4));
    item.set(ClipboardType::uriList, QUrl::fromLocalFile(path).toEncoded());
    item.set(ClipboardType::plainText, path.toUtf8());
    clipboard.writeItems({item});
    // Fetched after the write, since the clipboard owns this object and replaces it with the next
    // one.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->data(QStringLiteral("text/plain")), path.toUtf8());
    EXPECT_EQ(offered->text(), path);
    EXPECT_EQ(offered->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(offered->data(ClipboardType::png), QByteArray("\x89PNG", 4));
}

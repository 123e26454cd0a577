/*
 * Checks QtDrag's two static functions, which need no running drag: the mime data built from an
 * item, and the translation of Qt's drop action.
 */
#include "QtDrag.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace zentrope::platform {
namespace {

TEST(QtDrag, carriesExactlyTheItemsRepresentationsInOrder) {
    // The trailing CRLF ends the entry in a URI list; urls() below has to give the address without
    // it.
    ClipboardItem item(ClipboardType::uriList, "file:///tmp/drag-1.png\r\n");
    item.set(ClipboardType::png, "png bytes");
    item.set(ClipboardType::tiff, "tiff bytes");
    const std::unique_ptr<QMimeData> mime(QtDrag::mimeData(item));
    // Comparing whole lists makes an extra format or a changed order fail too.
    EXPECT_EQ(mime->formats(), (QStringList{ClipboardType::uriList, ClipboardType::png, ClipboardType::tiff}));
    EXPECT_EQ(mime->data(ClipboardType::png), "png bytes");
    EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl(QStringLiteral("file:///tmp/drag-1.png"))});
}

TEST(QtDrag, answersTheOperationTheTargetTook) {
    EXPECT_EQ(QtDrag::operation(Qt::IgnoreAction), DragOperation::none);
    EXPECT_EQ(QtDrag::operation(Qt::CopyAction), DragOperation::copy);
    EXPECT_EQ(QtDrag::operation(Qt::LinkAction), DragOperation::link);
    EXPECT_EQ(QtDrag::operation(Qt::MoveAction), DragOperation::move);
    // Qt's second move value, for a target that deletes the original itself, counts as a plain
    // move.
    EXPECT_EQ(QtDrag::operation(Qt::TargetMoveAction), DragOperation::move);
}

} // namespace
} // namespace zentrope::platform

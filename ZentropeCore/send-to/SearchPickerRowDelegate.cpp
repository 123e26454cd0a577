/*
 * Paints a row by spending its width from both ends: the icon and title advance `left`, the tag
 * pulls `right` back, and the detail gets what remains between them. The tag therefore has to be
 * measured before the title, and the title before the detail. The content comes from the callback
 * by row number, not from the model's roles.
 */
#include "SearchPickerRowDelegate.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

namespace zentrope {

namespace {

QFont font(int size, QFont::Weight weight = QFont::Normal) {
    QFont result;
    result.setPixelSize(size);
    result.setWeight(weight);
    return result;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

SearchPickerRowDelegate::SearchPickerRowDelegate(RowData rowData, QObject* parent)
    : QStyledItemDelegate(parent), rowData_(std::move(rowData)) {}

QSize SearchPickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void SearchPickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto [item, separatorBelow] = rowData_(index.row());
    // No item leaves the row blank; returning before save() keeps save and restore paired.
    if (!item) return;
    const QRect row = option.rect;
    const QColor text = option.palette.color(QPalette::WindowText);
    const QColor secondary = withAlpha(text, 0.6);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        QPainterPath selection;
        selection.addRoundedRect(QRectF(row.adjusted(8, 2, -8, -2)), 8, 8);
        painter->fillPath(selection, withAlpha(text, 0.1));
    }
    const int middle = row.center().y();
    // A null icon still leaves its slot of 28 empty, so the titles line up across rows.
    if (!item->icon.isNull()) item->icon.paint(painter, QRect(row.left() + 18, middle - 14, 28, 28));
    int right = row.right() - 18;
    if (item->tag) {
        painter->setFont(font(12));
        painter->setPen(secondary);
        const int width = painter->fontMetrics().horizontalAdvance(*item->tag);
        painter->drawText(QRect(right - width, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignRight, *item->tag);
        // In a row 400 wide starting at 0, right begins at 381; a tag 30 wide moves it to 339,
        // which leaves the title 339 - 58 = 281.
        right -= width + 12;
    }
    // The title keeps its width before the detail does; the tag never shrinks.
    int left = row.left() + 18 + 28 + 12;
    painter->setFont(font(14, QFont::Medium));
    painter->setPen(text);
    // Advances are fractional; the rounded-up width keeps a title that fits from being cut.
    const int natural = int(std::ceil(QFontMetricsF(painter->font()).horizontalAdvance(item->title))) + 1;
    const int titleWidth = std::min(natural, right - left);
    painter->drawText(QRect(left, row.top(), titleWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(item->title, Qt::ElideRight, titleWidth));
    left += titleWidth + 8;
    // A title that takes all the room puts left 8 past right, so the difference is -8 and no
    // detail is drawn. A remainder of 12 or less is skipped too.
    if (item->detail && right - left > 12) {
        painter->setFont(font(13));
        painter->setPen(secondary);
        painter->drawText(QRect(left, row.top(), right - left, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(*item->detail, Qt::ElideRight, right - left));
    }
    // bottom() is the last pixel line of the row, so the separator stays inside the row's own
    // area.
    if (separatorBelow) painter->fillRect(QRect(row.left() + 18, row.bottom(), row.width() - 36, 1), withAlpha(text, 0.08));
    painter->restore();
}

} // namespace zentrope

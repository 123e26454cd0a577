#pragma once

#include "SearchPickerItem.h"

#include <QStyledItemDelegate>

#include <functional>

namespace zentrope {

// Draws one picker row: icon, title, detail and tag, a neutral rounded selection, and the line
// under the last remembered row. `rowData` gives the item and the separator flag of a row.
class SearchPickerRowDelegate : public QStyledItemDelegate {
public:
    using RowData = std::function<std::pair<const SearchPickerItem*, bool>(int row)>;
    explicit SearchPickerRowDelegate(RowData rowData, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int rowHeight = 40;

private:
    RowData rowData_;
};

} // namespace zentrope

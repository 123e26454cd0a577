#pragma once

#include <QIcon>
#include <QString>

#include <optional>

namespace zentrope {

// One row handed to the search picker.
struct SearchPickerItem {
    QIcon icon{};
    QString title;
    std::optional<QString> detail{};
    // Every query word must occur in it.
    QString searchText;
    std::optional<QString> toolTip{};
    // Short text at the row's trailing edge.
    std::optional<QString> tag{};
    // Index into the labels' categories; none for no category.
    std::optional<int> category{};
    // In the remembered group at the top.
    bool pinned = false;
};

} // namespace zentrope

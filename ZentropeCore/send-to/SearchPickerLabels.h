#pragma once

#include "SearchPickerHint.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentrope {

// The texts of a search picker. No categories means no chip and no category keys; no hints
// means no footer.
struct SearchPickerLabels {
    QString placeholder;
    // The list's accessible name and the footer's title.
    QString list;
    QString all{};
    QStringList categories{};
    std::vector<SearchPickerHint> hints{};
    friend bool operator==(const SearchPickerLabels&, const SearchPickerLabels&) = default;
};

} // namespace zentrope

#pragma once

#include <QString>

namespace zentrope {

// One key hint of the picker's footer: the key cap's text and what the key does.
struct SearchPickerHint {
    QString key;
    QString title;
    friend bool operator==(const SearchPickerHint&, const SearchPickerHint&) = default;
};

} // namespace zentrope

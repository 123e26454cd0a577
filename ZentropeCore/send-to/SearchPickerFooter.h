#pragma once

#include "SearchPickerHint.h"

#include <QWidget>

#include <vector>

namespace zentrope {

// The picker's footer: its title at the leading edge, the key hints (a title, then a key cap)
// at the trailing edge.
class SearchPickerFooter : public QWidget {
public:
    SearchPickerFooter(const QString& title, const std::vector<SearchPickerHint>& hints, QWidget* parent = nullptr);
};

} // namespace zentrope

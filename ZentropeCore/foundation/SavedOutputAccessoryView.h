#pragma once

#include "SavedImageFormat.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace zentrope {

// The save sheet's accessory: the "Format:" pop-up (PNG, JPEG, PDF) and the "Save at 1×"
// checkbox, which is disabled for PDF (whose pages already take the scale into account) without
// losing its tick.
class SavedOutputAccessoryView final : public QWidget {
    Q_OBJECT

public:
    SavedOutputAccessoryView(SavedImageFormat format, bool oneX, QWidget* parent = nullptr);

    // The selected format; PNG when nothing is selected.
    SavedImageFormat format() const;
    bool oneX() const;

    QLabel* formatLabel() const { return formatLabel_; }
    QComboBox* formatPopUp() const { return formatPopUp_; }
    QCheckBox* oneXButton() const { return oneXButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Called with the newly selected format.
    std::function<void(SavedImageFormat)> onFormatChange;

private:
    void formatChanged();
    void updateOneXEnabled();

    QLabel* formatLabel_;
    QComboBox* formatPopUp_;
    QCheckBox* oneXButton_;
};

} // namespace zentrope

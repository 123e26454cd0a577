#pragma once

#include "StepGuideFormat.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace zentrope {

// The guide save dialog's "Format:" row: a label and a pop-up of the formats in their order.
class StepGuideFormatAccessoryView : public QWidget {
    Q_OBJECT
public:
    explicit StepGuideFormatAccessoryView(StepGuideFormat format, QWidget* parent = nullptr);

    // The selected format; pdf without a valid selection.
    StepGuideFormat format() const;
    void setFormat(StepGuideFormat format);
    // Told when the user picks an item.
    std::function<void(StepGuideFormat)> onChange;

    QSize sizeHint() const override { return {320, 40}; }

private:
    QLabel* label_;
    QComboBox* popUp_;
};

} // namespace zentrope

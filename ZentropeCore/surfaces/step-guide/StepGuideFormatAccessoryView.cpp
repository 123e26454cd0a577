/*
 * Shows the format pop-up in the save dialog and translates between its row index and the format.
 * The constructor fills the rows from StepGuideFormats::all, and a user's pick is passed on
 * through onChange.
 */
#include "StepGuideFormatAccessoryView.h"

#include "ZentropeLocalisation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace zentrope {

StepGuideFormatAccessoryView::StepGuideFormatAccessoryView(StepGuideFormat format, QWidget* parent)
    : QWidget(parent), label_(new QLabel(L("Format:"), this)), popUp_(new QComboBox(this)) {
    setObjectName(QStringLiteral("stepGuide.format"));
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setFixedWidth(90);
    popUp_->setFixedWidth(210);
    for (StepGuideFormat each : StepGuideFormats::all) popUp_->addItem(StepGuideFormats::title(each));
    setFormat(format);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(label_);
    row->addWidget(popUp_);
    row->addStretch();
    // activated fires for user picks and not for setCurrentIndex, so setFormat changes the row
    // without calling onChange.
    QObject::connect(popUp_, &QComboBox::activated, this, [this] {
        if (onChange) onChange(this->format());
    });
}

StepGuideFormat StepGuideFormatAccessoryView::format() const {
    // Index 1 means html because of the order in StepGuideFormats::all; reordering that array
    // requires changing this and setFormat.
    return popUp_->currentIndex() == 1 ? StepGuideFormat::html : StepGuideFormat::pdf;
}

void StepGuideFormatAccessoryView::setFormat(StepGuideFormat format) {
    popUp_->setCurrentIndex(format == StepGuideFormat::html ? 1 : 0);
}

} // namespace zentrope

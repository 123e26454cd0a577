/*
 * Builds the form below the save sheet's file list and reads the user's choices back from its
 * widgets, which hold the only copy of them. The pop-up is filled from allSavedImageFormats in
 * order, so a pop-up index is also an index into that array. When the selection changes, the
 * checkbox is updated first and the owner's callback runs after it.
 */
#include "SavedOutputAccessoryView.h"

#include "SavedImageEncoder.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace zentrope {
namespace {

constexpr QSize viewSize(320, 66);

} // namespace

SavedOutputAccessoryView::SavedOutputAccessoryView(SavedImageFormat format, bool oneX, QWidget* parent)
    : QWidget(parent),
      formatLabel_(new QLabel(L("Format:"), this)),
      formatPopUp_(new QComboBox(this)),
      oneXButton_(new QCheckBox(L("Save at 1×"), this)) {
    formatLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (SavedImageFormat each : allSavedImageFormats) formatPopUp_->addItem(popUpTitle(each));
    formatPopUp_->setAccessibleName(L("Saved output format"));
    oneXButton_->setAccessibleName(L("Save at one times scale"));

    // The distance from the start of the array is the pop-up index; JPEG, the second entry, gives
    // 1.
    const auto* selected = std::ranges::find(allSavedImageFormats, format);
    formatPopUp_->setCurrentIndex(static_cast<int>(selected - allSavedImageFormats.begin()));
    oneXButton_->setChecked(oneX);
    // The signal is connected only after the initial selection, so the checkbox state has to be
    // set directly here.
    updateOneXEnabled();
    connect(formatPopUp_, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });

    // Fixed places in the 320 × 66 view, top-left coordinates.
    formatLabel_->setGeometry(0, 7, 90, 18);
    formatPopUp_->setGeometry(98, 2, 210, 28);
    oneXButton_->setGeometry(98, 36, 210, 24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(viewSize);
}

SavedImageFormat SavedOutputAccessoryView::format() const {
    const int index = formatPopUp_->currentIndex();
    // The pop-up reports -1 when nothing is selected, which must not reach the array.
    if (index < 0 || index >= static_cast<int>(allSavedImageFormats.size())) return SavedImageFormat::png;
    return allSavedImageFormats[static_cast<std::size_t>(index)];
}

bool SavedOutputAccessoryView::oneX() const { return oneXButton_->isChecked(); }

QSize SavedOutputAccessoryView::sizeHint() const { return viewSize; }

void SavedOutputAccessoryView::formatChanged() {
    updateOneXEnabled();
    if (onFormatChange) onFormatChange(format());
}

void SavedOutputAccessoryView::updateOneXEnabled() { oneXButton_->setEnabled(format() != SavedImageFormat::pdf); }

} // namespace zentrope

#include "PrivateHandoffSuggestionRow.h"

#include "Appearance.h"
#include "BottomLeftFrame.h"
#include "NamedColor.h"
#include "PreferencesForm.h"
#include "ZentropeLocalisation.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace zentrope {

PrivateHandoffSuggestionRow::PrivateHandoffSuggestionRow(const QRect& frame, QWidget* parent)
    : QWidget(parent), titleLabel_(new PreferencesForm::ElidingLabel(Qt::ElideRight, {}, this)),
      valueLabel_(new PreferencesForm::ElidingLabel(Qt::ElideMiddle, {}, this)),
      acceptButton_(makeButton(L("Accept"), &PrivateHandoffSuggestionRow::acceptClicked)),
      rejectButton_(makeButton(L("Reject"), &PrivateHandoffSuggestionRow::rejectClicked)) {
    setGeometry(frame);
    QFont title = titleLabel_->font();
    title.setPixelSize(12);
    title.setWeight(QFont::DemiBold);
    titleLabel_->setFont(title);
    QFont value = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    value.setPixelSize(11);
    valueLabel_->setFont(value);
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { applyColors(); });
    applyColors();
}

QPushButton* PrivateHandoffSuggestionRow::makeButton(const QString& title, void (PrivateHandoffSuggestionRow::*action)()) {
    auto* button = new QPushButton(title, this);
    // The buttons are 66 points wide: the row's 12-point text lets "Annehmen" or "Akceptuj" fit.
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    button->setCheckable(true);
    button->setAutoDefault(false);
    // The decision shows only what the review holds: a click asks, the next update answers.
    QObject::connect(button, &QPushButton::clicked, this, [this, button, action] {
        button->setChecked(!button->isChecked());
        (this->*action)();
    });
    return button;
}

void PrivateHandoffSuggestionRow::update(const PrivateHandoffSuggestion& suggestion,
                                         std::optional<PrivateHandoffDecision> decision) {
    suggestion_ = suggestion;
    const QString title = suggestion.title();
    titleLabel_->setText(title);
    valueLabel_->setText(suggestion.maskedValue);
    acceptButton_->setChecked(decision == PrivateHandoffDecision::accepted);
    rejectButton_->setChecked(decision == PrivateHandoffDecision::rejected);
    acceptButton_->setToolTip(LF("Redact this %1$@", title.toLower()));
    rejectButton_->setToolTip(LF("Do not redact this %1$@", title.toLower()));
}

void PrivateHandoffSuggestionRow::acceptClicked() {
    if (suggestion_ && onAccept) onAccept(*suggestion_);
}

void PrivateHandoffSuggestionRow::rejectClicked() {
    if (suggestion_ && onReject) onReject(*suggestion_);
}

void PrivateHandoffSuggestionRow::resizeEvent(QResizeEvent*) {
    const double w = width();
    const double h = height();
    const double textWidth = std::max(w - 172, 80.0);
    setBottomLeftFrame(rejectButton_, h, w - 76, 16, 66, 26);
    setBottomLeftFrame(acceptButton_, h, w - 152, 16, 66, 26);
    setBottomLeftFrame(titleLabel_, h, 10, 33, textWidth, 18);
    setBottomLeftFrame(valueLabel_, h, 10, 12, textWidth, 18);
}

void PrivateHandoffSuggestionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(namedColor(NamedColor::separator), 1));
    painter.setBrush(namedColor(NamedColor::controlBackground));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

void PrivateHandoffSuggestionRow::applyColors() {
    setTextColor(titleLabel_, NamedColor::label);
    setTextColor(valueLabel_, NamedColor::secondaryLabel);
    setTextColor(acceptButton_, NamedColor::label);
    setTextColor(rejectButton_, NamedColor::label);
    QWidget::update();
}

} // namespace zentrope

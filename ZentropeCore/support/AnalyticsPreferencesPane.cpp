/*
 * Shows the stored analytics consent as a switch and writes a person's change back. The controls
 * are made in the constructor and placed in a view on first request, which is then reused. A click
 * goes to the analytics object first and then through a refresh, so the switch ends up showing
 * what is stored, not merely what was clicked.
 */
#include "AnalyticsPreferencesPane.h"

#include "PreferencesForm.h"
#include "ZentropeAnalytics.h"
#include "ZentropeAnalyticsDisclosure.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QPushButton>

namespace zentrope {

AnalyticsPreferencesPane::AnalyticsPreferencesPane(std::shared_ptr<ZentropeAnalytics> analytics,
                                                   std::function<void(const QUrl&)> openURL)
    : analytics_(std::move(analytics)), openURL_(std::move(openURL)), enabledSwitch_(new QCheckBox),
      policyButton_(new QPushButton(L("Privacy policy"))) {
    enabledSwitch_->setObjectName("shareProductAnalytics");
    policyButton_->setObjectName("analyticsPrivacyPolicy");
    policyButton_->setAccessibleName(L("Open analytics privacy policy"));
    policyButton_->setFlat(true);
    policyButton_->setCursor(Qt::PointingHandCursor);
    // The handler captures this pane and stays connected for the button's lifetime, so the pane
    // must still exist whenever the button can be clicked.
    QObject::connect(policyButton_, &QPushButton::clicked, [this] { openPrivacyPolicy(); });
    PreferencesForm::switchControl(enabledSwitch_.data(), L("Share product analytics"), [this](bool) { enabledChanged(); });
}

AnalyticsPreferencesPane::~AnalyticsPreferencesPane() {
    // Controls that never joined a view are ours to free; the others went with their view.
    if (enabledSwitch_ && !enabledSwitch_->parent()) delete enabledSwitch_.data();
    if (policyButton_ && !policyButton_->parent()) delete policyButton_.data();
}

QWidget* AnalyticsPreferencesPane::view() {
    if (view_) return view_;
    QList<QWidget*> rows{PreferencesForm::row(L("Share product analytics"), std::nullopt, nullptr, enabledSwitch_)};
    if (!analytics_->isConfigured()) rows.append(PreferencesForm::textRow(L("Product analytics is unavailable in this build.")));
    QWidget* consent = PreferencesForm::section(std::nullopt, rows,
                                                PreferencesForm::footnote(L("Analytics is optional and off by default.")));
    refresh();
    QWidget* explanation = PreferencesForm::section(
        std::nullopt, {PreferencesForm::textRow(ZentropeAnalyticsDisclosure::message())}, policyButton_);
    view_ = PreferencesForm::pane({consent, explanation});
    return view_;
}

void AnalyticsPreferencesPane::refresh() {
    // Setting the check mark emits a toggle signal. Blocking it keeps a mere display update from
    // being handled as a person's choice.
    const QSignalBlocker blocker(enabledSwitch_);
    enabledSwitch_->setChecked(analytics_->isEnabled());
    enabledSwitch_->setEnabled(analytics_->isConfigured());
    policyButton_->setEnabled(analytics_->privacyPolicyURL().has_value());
}

void AnalyticsPreferencesPane::enabledChanged() {
    // Without configuration nothing is written, and the refresh puts the switch back to the stored
    // value.
    if (analytics_->isConfigured()) analytics_->setEnabled(enabledSwitch_->isChecked());
    refresh();
}

void AnalyticsPreferencesPane::openPrivacyPolicy() {
    // Needs both an address and a handler, since calling an empty std::function throws.
    if (const std::optional<QUrl> url = analytics_->privacyPolicyURL(); url && openURL_) openURL_(*url);
}

} // namespace zentrope

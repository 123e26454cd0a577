#pragma once

#include "PreferencesHostedPanes.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace zentrope {

class ZentropeAnalytics;

// The Analytics tab: the "Share product analytics" switch bound to the stored consent, the
// explanation of what is sent, and the privacy policy. Unconfigured builds say so and disable
// the switch.
class AnalyticsPreferencesPane final : public HostedPreferencesPane {
public:
    AnalyticsPreferencesPane(std::shared_ptr<ZentropeAnalytics> analytics, std::function<void(const QUrl&)> openURL);
    ~AnalyticsPreferencesPane() override;

    QWidget* view() override;
    void refresh() override;

    void enabledChanged();
    void openPrivacyPolicy();

    QCheckBox* enabledSwitch() const { return enabledSwitch_; }
    QPushButton* policyButton() const { return policyButton_; }

private:
    std::shared_ptr<ZentropeAnalytics> analytics_;
    std::function<void(const QUrl&)> openURL_;
    QPointer<QWidget> view_;
    // Owned by the pane's view once it is built; by the pane until then.
    QPointer<QCheckBox> enabledSwitch_;
    QPointer<QPushButton> policyButton_;
};

} // namespace zentrope

#pragma once

#include "PreferencesHostedPanes.h"

#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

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
    QCheckBox* enabledSwitch_;
    QPushButton* policyButton_;
};

} // namespace zentrope

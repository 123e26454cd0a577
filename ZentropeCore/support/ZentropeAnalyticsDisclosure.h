#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QPushButton;

namespace zentrope {

class ZentropeAnalytics;

// The first-run question whether feature-use counts may be sent: a modal window shown once,
// before the tray icon appears, while analytics is configured and no answer is stored.
namespace ZentropeAnalyticsDisclosure {

// "Analytics is optional and off by default." and where to change it.
const QString& choiceMessage();
// The four paragraphs on what is sent and what is not.
const QString& message();

// Asks when needed and stores the answer through setEnabled.
void showIfNeeded(ZentropeAnalytics& analytics, const std::function<void(const QUrl&)>& openURL);

} // namespace ZentropeAnalyticsDisclosure

// The disclosure window: "Not now" (the default, Return), "Allow analytics" and, with an
// address, "Privacy policy", which leaves the window open.
class ZentropeAnalyticsDisclosureController final : public QDialog {
public:
    enum class Action { decline, allow };

    ZentropeAnalyticsDisclosureController(std::optional<QUrl> privacyPolicyURL, std::function<void(const QUrl&)> openURL);

    // True for "Allow analytics", false for "Not now".
    bool runModal();

    void declineClicked();
    void allowClicked();
    void privacyPolicyClicked();

    Action selectedAction() const { return selectedAction_; }
    QPushButton* declineButton() const { return declineButton_; }
    QPushButton* allowButton() const { return allowButton_; }
    QPushButton* privacyButton() const { return privacyButton_; }

    std::function<void(Action)> onDecision;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void decide(Action action);

    std::optional<QUrl> privacyPolicyURL_;
    std::function<void(const QUrl&)> openURL_;
    QPushButton* declineButton_ = nullptr;
    QPushButton* allowButton_ = nullptr;
    QPushButton* privacyButton_ = nullptr;
    Action selectedAction_ = Action::decline;
};

} // namespace zentrope

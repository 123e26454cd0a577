/*
 * Keeps the controls of the redaction settings together with the store they write to. Call view()
 * first, as it loads the stored values into the controls. The change handlers take no value but
 * read their control, so they can be called directly as well as by a click.
 */
#pragma once

#include "PreferencesHostedPanes.h"
#include "ZentropePreferencesStore.h"

#include <QPointer>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zentrope {

namespace platform {
class Dialogs;
}

// The Redaction tab: Auto Redact, the redaction style, secrets and faces, and the custom rules.
// Every change is written at once; the rules live only in the store.
class RedactionPreferencesPane final : public RedactionPreferencesPaneHosting {
public:
    // Why addRule refused a rule; ruleErrorText turns each into the sentence shown to the user.
    enum class RuleError { empty, invalidExpression, tooLong, tooSlow, tooMany };

    // The desktop's dialogs when `dialogs` is empty.
    explicit RedactionPreferencesPane(ZentropePreferencesStore preferences,
                                      std::shared_ptr<platform::Dialogs> dialogs = nullptr);
    ~RedactionPreferencesPane() override;

    QWidget* view() override;

    void autoRedactChanged();
    void redactionStyleChanged();
    void secretsChanged();
    void facesChanged();
    void addRuleClicked();
    // Takes the rule's UUID as text, in either letter case.
    void removeRuleClicked(const QString& identifier);
    // An empty result means the rule was stored.
    std::optional<RuleError> addRule(const QString& name, const QString& pattern, bool isRegularExpression);
    void showRuleError(RuleError error);
    static QString ruleErrorText(RuleError error);

    QAbstractButton* autoRedactSwitch() const;
    QAbstractButton* secretsSwitch() const;
    QAbstractButton* facesSwitch() const;
    QComboBox* redactionStylePopup() const { return stylePopup_; }
    QWidget* rulesContainer() const { return rulesContainer_; }

private:
    void rebuildRules();
    void writeRules(const std::vector<PrivateHandoffRule>& rules);
    void showStoredStyle();
    platform::Dialogs& dialogs() const;

    ZentropePreferencesStore preferences_;
    std::shared_ptr<platform::Dialogs> dialogs_;
    QPointer<QWidget> view_;
    QCheckBox* autoRedactSwitch_;
    QCheckBox* secretsSwitch_;
    QCheckBox* facesSwitch_;
    QComboBox* stylePopup_;
    QLabel* autoRedactDetail_;
    QWidget* rulesContainer_;
    // Members are initialised in the order declared here, so this must stay after rulesContainer_,
    // which it takes as its parent.
    QVBoxLayout* rulesLayout_;
    // One button for the life of the pane: each rebuild moves it into the new section.
    QPushButton* addRuleButton_;
};

} // namespace zentrope

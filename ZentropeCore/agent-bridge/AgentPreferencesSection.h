#pragma once

#include "PreferencesHostedPanes.h"
#include "ZentropePreferencesStore.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentrope::platform {
class Clipboard;
}

namespace zentrope {

// The "AI agents" section of the Advanced pane: the agent-access switch with the bridge's
// start status, and two buttons that copy the setup texts. Main thread only.
class AgentPreferencesSection : public AgentPreferencesSectionHosting {
public:
    enum class SetupKind { claudeCode, configuration };

    struct Environment {
        // The bridge's last start failure.
        std::function<std::optional<QString>()> startError;
        // The general clipboard when null.
        std::shared_ptr<platform::Clipboard> clipboard;
        // PreviewToast when empty.
        std::function<void(const QString&, double)> showToast;
    };

    AgentPreferencesSection(ZentropePreferencesStore preferences, QString helperPath, Environment environment);

    QWidget* makeSection() override;
    void refresh() override;

    void enabledChanged();
    void copyClaudeCodeCommand() { copyAndNotify(SetupKind::claudeCode); }
    void copyConfiguration() { copyAndNotify(SetupKind::configuration); }
    QString setupText(SetupKind kind) const;
    // Puts the text on the clipboard as plain text; whether the clipboard took it.
    bool copySetup(SetupKind kind);

    QAbstractButton* enabledSwitch() const { return enabledSwitch_; }
    QLabel* statusLabel() const { return statusLabel_; }

private:
    void copyAndNotify(SetupKind kind);
    platform::Clipboard& clipboard() const;

    ZentropePreferencesStore preferences_;
    QString helperPath_;
    Environment environment_;
    QPointer<QAbstractButton> enabledSwitch_;
    QPointer<QLabel> statusLabel_;
};

} // namespace zentrope

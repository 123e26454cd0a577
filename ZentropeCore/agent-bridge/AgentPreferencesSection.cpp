/*
 * Builds the preferences section for agent access and keeps its switch and status line in step
 * with the stored preference and the bridge. A flip of the switch is stored, announced and then
 * read back through refresh(). Both copy buttons share one path: build the text, write it to the
 * clipboard, and tell the person whether that worked.
 */
#include "AgentPreferencesSection.h"

#include "AgentAccessNotification.h"
#include "AgentSetup.h"
#include "Clipboard.h"
#include "PreferencesForm.h"
#include "PreviewToast.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace zentrope {

AgentPreferencesSection::AgentPreferencesSection(ZentropePreferencesStore preferences, QString helperPath,
                                                 Environment environment)
    : preferences_(std::move(preferences)), helperPath_(std::move(helperPath)), environment_(std::move(environment)) {}

QWidget* AgentPreferencesSection::makeSection() {
    enabledSwitch_ = new QCheckBox;
    enabledSwitch_->setObjectName(QStringLiteral("allowAgentAccess"));
    statusLabel_ = PreferencesForm::detailLabel();

    auto* commandButton = new QPushButton(L(QStringLiteral("Copy Command")));
    commandButton->setObjectName(QStringLiteral("copyClaudeCodeCommand"));
    commandButton->setAccessibleName(L(QStringLiteral("Copy the Claude Code setup command")));
    // The button is the connection's context, so the connection ends with it. The lambda holds a
    // plain this, so the section must outlive its buttons.
    QObject::connect(commandButton, &QPushButton::clicked, commandButton, [this] { copyClaudeCodeCommand(); });

    auto* configurationButton = new QPushButton(L(QStringLiteral("Copy Configuration")));
    configurationButton->setObjectName(QStringLiteral("copyAgentConfiguration"));
    configurationButton->setAccessibleName(L(QStringLiteral("Copy the MCP configuration for other agents")));
    QObject::connect(configurationButton, &QPushButton::clicked, configurationButton, [this] { copyConfiguration(); });

    // Sets the stored state before the change handler is handed over below.
    refresh();
    PreferencesForm::switchControl(enabledSwitch_.data(), L(QStringLiteral("Let AI agents use Zentrope")),
                                   [this](bool) { enabledChanged(); });

    QLabel* footnote = PreferencesForm::footnote(L(QStringLiteral(
        "Agents can list and capture windows and displays, ask you to select an area, read text, tables and code, find "
        "text, compare captures and redact images. Auto Redact applies to agent captures, and Zentrope shows a notice "
        "each time an agent captures.")));
    return PreferencesForm::section(
        L(QStringLiteral("AI agents")),
        {PreferencesForm::row(L(QStringLiteral("Let AI agents use Zentrope")), std::nullopt, statusLabel_, enabledSwitch_),
         PreferencesForm::row(L(QStringLiteral("Claude Code")), std::nullopt, nullptr, commandButton),
         PreferencesForm::row(L(QStringLiteral("Claude Desktop, Cursor and other agents")), std::nullopt, nullptr,
                              configurationButton)},
        footnote);
}

void AgentPreferencesSection::refresh() {
    if (enabledSwitch_) {
        // setChecked emits toggled when the state changes; blocking it keeps a refresh from being
        // taken for a choice by the person, which would store and announce the setting again.
        const QSignalBlocker blocker(enabledSwitch_.data());
        enabledSwitch_->setChecked(preferences_.agentAccessEnabled());
    }
    // The pointers are null before makeSection() and again once the widgets are destroyed, so
    // refresh() may be called at either time.
    if (!statusLabel_) return;
    const std::optional<QString> error = environment_.startError ? environment_.startError() : std::nullopt;
    statusLabel_->setText(error ? LF("Could not start: %1$@", *error) : QString());
    statusLabel_->setVisible(error.has_value());
}

void AgentPreferencesSection::enabledChanged() {
    // Stored before the notification is posted, so that whoever handles it reads the new value.
    // Without a switch the stored value is false.
    preferences_.setAgentAccessEnabled(enabledSwitch_ && enabledSwitch_->isChecked());
    // Synchronous: the bridge has started or stopped before the status is shown.
    AgentAccessNotification::post();
    refresh();
}

QString AgentPreferencesSection::setupText(SetupKind kind) const {
    return kind == SetupKind::claudeCode ? AgentSetup::claudeCodeCommand(helperPath_) : AgentSetup::jsonConfig(helperPath_);
}

bool AgentPreferencesSection::copySetup(SetupKind kind) {
    return clipboard().writeText(setupText(kind));
}

void AgentPreferencesSection::copyAndNotify(SetupKind kind) {
    // The message depends on the result of the clipboard write, so a refused write is not reported
    // as copied.
    const QString message = copySetup(kind) ? L(QStringLiteral("Setup copied")) : L(QStringLiteral("Could not copy the setup"));
    if (environment_.showToast) environment_.showToast(message, 1.5);
    else PreviewToast::show(message, 1.5);
}

platform::Clipboard& AgentPreferencesSection::clipboard() const {
    // The reference to an own clipboard stays valid as long as environment_ holds it.
    return environment_.clipboard ? *environment_.clipboard : platform::Clipboard::general();
}

} // namespace zentrope

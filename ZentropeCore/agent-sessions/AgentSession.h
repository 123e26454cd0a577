#pragma once

#include "TerminalPane.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace zentrope {

// One running AI coding-agent session a capture can be sent to: an agent process or a thread of
// a desktop agent application. A plain value, built afresh by every scan; the derived texts are
// computed on every read.
struct AgentSession {
    QString agent;
    // The folder the agent works in (a file URL); the inbox lies inside it.
    QUrl projectURL;
    std::optional<QString> projectDisplayName{};
    std::optional<QString> hostName{};
    // The host application's desktop entry.
    std::optional<QUrl> hostURL{};
    std::optional<TerminalPane> pane{};
    std::optional<QString> threadTitle{};
    // The agent has a controlling terminal, so it is pasted into with the terminal's keys.
    bool inTerminal = false;
    // A link that opens exactly this session in its host.
    std::optional<QUrl> activationURL{};
    std::optional<QString> sessionIdentifier{};

    // The display name, else the folder's name.
    QString projectName() const;
    // Project name · agent.
    QString primaryTitle() const;
    // The secondary line under a session in pickers.
    std::optional<QString> detail() const;
    // The one-line label: project · agent · host · context, the context cut at 40 characters.
    QString title() const;
    // What the Send to search matches words against.
    QString searchText() const;

    // Field by field; texts under canonical equivalence.
    friend bool operator==(const AgentSession& a, const AgentSession& b);

private:
    std::optional<QString> contextTitle() const;
    std::optional<QString> hostPart() const;
};

// Texts equal under canonical equivalence (composed and decomposed forms alike).
bool sameText(const QString& a, const QString& b);
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b);
// Plain text order: Unicode scalar values of the composed forms, case-sensitive, no locale.
bool plainTextLess(const QString& a, const QString& b);
// Without leading and trailing spaces (Unicode Zs) and tabs; line breaks stay.
QString trimmedSpacesAndTabs(QStringView text);
// The " · " that joins texts for display.
inline const QString displaySeparator = QStringLiteral(" \u00B7 ");

} // namespace zentrope

#pragma once

#include "GnuScreenWindow.h"
#include "TerminalPane.h"
#include "TmuxPane.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace zentrope {

// The top-level window that shows an agent, and the process that owns it: the window whose
// _NET_WM_PID is one of the agent's ancestors. Several terminal windows of one application, or
// of one server process, are told apart here, where the desktop entry alone cannot.
struct HostWindow {
    std::int64_t process = 0;
    // The X11 window.
    std::uint32_t id = 0;
    // The class of its WM_CLASS ("XTerm", "kitty"): which keys the terminal pastes with.
    QString windowClass{};
    friend bool operator==(const HostWindow&, const HostWindow&) = default;
};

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
    // The host's window that shows this session, when the scan could tell it for certain.
    std::optional<HostWindow> hostWindow{};
    // The tmux pane the agent runs in; its host window is then the terminal of the pane's one
    // attached client.
    std::optional<TmuxPane> tmuxPane{};
    // The GNU screen window the agent runs in; its host window is then the terminal of the
    // session's one attached client.
    std::optional<GnuScreenWindow> screenWindow{};
    // The class (WM_CLASS) of the terminal program that shows the agent, also where the scan
    // cannot tell which of its windows: which key pastes there.
    std::optional<QString> terminalClass{};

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

    // Field by field, the host window included (two terminal windows are two targets); texts
    // under canonical equivalence.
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

#pragma once

#include "TmuxPane.h"

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zentrope {

namespace platform {
class Processes;
} // namespace platform

// Which terminal shows a tmux pane: the one client attached to the pane's session, whose own
// terminal window is the agent's. Every call of the tool has a time limit, after which it
// counts as failed. Blocking; never on the main thread.
namespace TmuxPanes {

inline constexpr std::chrono::seconds toolLimit{2};

// The pane of a process started inside tmux, from its environment; none outside tmux.
std::optional<TmuxPane> pane(const QHash<QString, QString>& environment);
// The process of the only client that shows the pane's session; none when no client or several
// do (each would show it in its own window).
std::optional<std::int32_t> attachedClient(const TmuxPane& pane, platform::Processes& processes);
// The same from the tool's listing: "pane <id> <session>" and "client <pid> <session>" lines.
std::optional<std::int32_t> attachedClient(const QString& paneID, const QByteArray& listing);
// Makes the pane the selected one of its window, and the window the current one of its session;
// whether tmux then reports both.
bool show(const TmuxPane& pane, platform::Processes& processes);

} // namespace TmuxPanes

} // namespace zentrope

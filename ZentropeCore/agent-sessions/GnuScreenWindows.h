#pragma once

#include "GnuScreenWindow.h"

#include <QHash>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zentrope {

namespace platform {
class Processes;
} // namespace platform

// Which terminal shows a GNU screen window: the one display attached to the window's session,
// whose client runs in the agent's terminal. The screen server writes to each attached
// display's terminal itself, so it holds exactly those terminals open. Every call of the tool
// has a time limit, after which it counts as failed. Blocking; never on the main thread.
namespace GnuScreenWindows {

inline constexpr std::chrono::seconds toolLimit{2};

// The window of a process started inside screen, from its environment; none outside screen.
std::optional<GnuScreenWindow> window(const QHash<QString, QString>& environment);
// The process of the session's server, from the session's name.
std::optional<std::int32_t> server(const GnuScreenWindow& window);
// The process of the only client attached to the window's session; none when none or several
// are (each display shows a window of its own choosing).
std::optional<std::int32_t> attachedClient(const GnuScreenWindow& window, platform::Processes& processes);
// Makes the window the current one of the session's display; whether screen then reports it.
bool show(const GnuScreenWindow& window, platform::Processes& processes);

} // namespace GnuScreenWindows

} // namespace zentrope

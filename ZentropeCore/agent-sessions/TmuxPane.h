#pragma once

#include <QString>

namespace zentrope {

// A tmux pane an agent runs in: the server's socket and the pane's identifier ("%3"), as tmux
// hands them to every process of the pane (TMUX, TMUX_PANE).
struct TmuxPane {
    QString socket;
    QString id;
    friend bool operator==(const TmuxPane&, const TmuxPane&) = default;
};

} // namespace zentrope

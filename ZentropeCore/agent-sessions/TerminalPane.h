#pragma once

#include <QString>

namespace zentrope {

// One pane of a terminal that hosts an agent: the identifier its command-line tool reports and
// the pane's cleaned title.
struct TerminalPane {
    QString id;
    QString title;
    friend bool operator==(const TerminalPane&, const TerminalPane&) = default;
};

} // namespace zentrope

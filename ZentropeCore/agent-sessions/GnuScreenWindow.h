#pragma once

#include <QString>

namespace zentrope {

// A GNU screen window an agent runs in: the session's name ("<server pid>.<name>") and the
// window's number, as screen hands them to every process of the window (STY, WINDOW).
struct GnuScreenWindow {
    QString session;
    QString number;
    friend bool operator==(const GnuScreenWindow&, const GnuScreenWindow&) = default;
};

} // namespace zentrope

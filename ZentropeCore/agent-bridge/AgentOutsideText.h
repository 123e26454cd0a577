#pragma once

#include <QString>

namespace zentrope {

// Text from outside (window titles and classes, file and project names) as it may stand in a
// line an agent reads: an agent takes each line of a listing as one entry, so a line break in a
// window title would let that window forge entries of its own. Line breaks, tabs and the other
// control and separator characters become visible escapes (\n, \r, \t, \u2028, \x1B); the rest
// stays as it is. Pure; any thread.
namespace AgentOutsideText {

QString oneLine(const QString& text);

} // namespace AgentOutsideText

} // namespace zentrope

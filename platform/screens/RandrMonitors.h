#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace zentrope::platform {

// One RandR monitor of the X screen: its name, the atom of that name (which stays the same for
// the whole X session, whatever else changes) and its rectangle in root-window pixels.
struct RandrMonitor {
    QString name;
    std::uint32_t nameAtom = 0;
    QRect pixelFrame;
};

// The active monitors of Qt's X11 connection; empty when Qt does not run on X11 or the server
// has no RandR 1.5. Main thread only.
std::vector<RandrMonitor> randrMonitors();

} // namespace zentrope::platform

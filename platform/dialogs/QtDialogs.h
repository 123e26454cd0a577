#pragma once

#include "Dialogs.h"

namespace zentrope::platform {

// Alerts as Qt message boxes and open panels as Qt's own file dialog (the same on every
// desktop, and drivable in tests).
class QtDialogs final : public Dialogs {
public:
    int runAlert(const Alert& alert) override;
    std::optional<QStringList> runOpenPanel(const OpenPanel& panel) override;
};

} // namespace zentrope::platform

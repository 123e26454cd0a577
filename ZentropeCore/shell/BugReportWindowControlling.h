#pragma once

#include "ActiveCapture.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zentrope {

// What the application hands a new bug report window; the window gathers the diagnostics and
// its own client.
struct BugReportInputs {
    std::optional<ActiveCapture> capture;
    std::optional<QString> translateDetails;
    std::optional<QUrl> privacyURL;
};

// The bug report window.
class BugReportWindowControlling {
public:
    virtual ~BugReportWindowControlling() = default;
    // Takes the taskbar presence, shows and activates the window.
    virtual void show() = 0;
    virtual bool isVisible() const = 0;

    std::function<void()> onClose;
};

} // namespace zentrope

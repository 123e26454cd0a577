#pragma once

#include "Workspace.h"

namespace zentrope::platform {

// Opens addresses through the desktop's handlers (xdg-open and its portal). Main thread.
class DesktopWorkspace final : public Workspace {
public:
    bool openURL(const QUrl& url) override;
};

} // namespace zentrope::platform

#pragma once

#include "Permissions.h"

#include <QProcessEnvironment>

namespace zentrope::platform {

// Screen capture works in an X11 session and not under Wayland, where other clients' pixels are
// out of reach. Accessibility works when the desktop's AT-SPI bus says it is enabled; synthetic
// input when the X server takes XTest events, which asks nobody's approval.
class LinuxPermissions final : public Permissions {
public:
    bool screenCaptureGranted() const override;
    bool accessibilityGranted() const override;
    bool syntheticInputGranted() const override;
    // The desktops have no common page for either permission.
    bool openSettingsPage(const QUrl& address) override;

    // How long the AT-SPI bus may take to answer before accessibility counts as off.
    static constexpr int busTimeoutMilliseconds = 200;

    static bool isX11Session(const QProcessEnvironment& environment);
};

} // namespace zentrope::platform

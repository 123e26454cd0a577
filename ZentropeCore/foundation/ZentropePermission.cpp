#include "ZentropePermission.h"

#include "Permissions.h"
#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {
constexpr std::array<ZentropePermission, 2> allPermissions{ZentropePermission::screenRecording, ZentropePermission::accessibility};
}

template <>
std::span<const ZentropePermission> allCases<ZentropePermission>()
{
    return allPermissions;
}

QString title(ZentropePermission permission)
{
    return permission == ZentropePermission::screenRecording ? L(QStringLiteral("Screen Recording"))
                                                             : L(QStringLiteral("Accessibility"));
}

QUrl settingsURL(ZentropePermission permission)
{
    return QUrl(permission == ZentropePermission::screenRecording
                    ? QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture")
                    : QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
}

ZentropePermissionState state(ZentropePermission permission)
{
    const platform::Permissions& permissions = platform::Permissions::current();
    // What the permission lets Zentrope do (scroll other windows, press the paste key) needs only
    // synthetic input on X11, which nobody approves; the accessibility bus adds reading other
    // applications' elements, but its absence takes nothing of that away.
    const bool granted = permission == ZentropePermission::screenRecording
                             ? permissions.screenCaptureGranted()
                             : permissions.syntheticInputGranted() || permissions.accessibilityGranted();
    return granted ? ZentropePermissionState::granted : ZentropePermissionState::needsApproval;
}

bool openSettings(ZentropePermission permission)
{
    return platform::Permissions::current().openSettingsPage(settingsURL(permission));
}

QString title(ZentropePermissionState state)
{
    return state == ZentropePermissionState::granted ? L(QStringLiteral("Granted")) : L(QStringLiteral("Needs approval"));
}

} // namespace zentrope

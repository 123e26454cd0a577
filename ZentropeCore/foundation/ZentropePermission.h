#pragma once

#include "RawValue.h"

#include <QUrl>

namespace zentrope {

// The system permissions Zentrope depends on: the screen's pixels for every capture, and other
// applications' interface elements for scrolling them and pasting into them.
enum class ZentropePermission { screenRecording, accessibility };

enum class ZentropePermissionState { granted, needsApproval };

template <>
std::span<const ZentropePermission> allCases<ZentropePermission>();
QString title(ZentropePermission permission);
// The address of the page where the permission is granted. The desktops have no such page, so
// the address is only kept for the callers that show or open it; see openSettings.
QUrl settingsURL(ZentropePermission permission);
// Read from the desktop at every call; never prompts.
ZentropePermissionState state(ZentropePermission permission);
// Opens the permission's settings page; false when the desktop has none.
bool openSettings(ZentropePermission permission);

QString title(ZentropePermissionState state);

} // namespace zentrope

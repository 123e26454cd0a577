#include "DesktopWorkspace.h"

#include <QDesktopServices>

namespace zentrope::platform {

bool DesktopWorkspace::openURL(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace zentrope::platform

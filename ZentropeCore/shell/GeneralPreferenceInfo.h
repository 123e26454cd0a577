#pragma once

#include <QString>
#include <QStringList>

namespace zentrope {

// The help texts of the General pane's rows.
namespace GeneralPreferenceInfo {

QString postCaptureSurface();
QString savedFormat();
QString saveAtOneX();
QString savedFolder();
QString launchAtLogin();
QString screenRecording();
QString accessibility();
// The seven texts in row order.
QStringList all();

} // namespace GeneralPreferenceInfo

} // namespace zentrope

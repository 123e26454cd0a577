#pragma once

#include <QString>

namespace zentrope {

// Elapsed recording time as "%d:%02d", or "%d:%02d:%02d" from an hour on: Western digits,
// not localised.
namespace RecordingElapsedFormat {

QString string(double seconds);

} // namespace RecordingElapsedFormat

} // namespace zentrope

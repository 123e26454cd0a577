#pragma once

// The order in which a file manager sorts names for the user: by the locale's collation, with
// runs of digits compared by their numeric value ("File 9" before "File 10").

#include <QString>

namespace zentrope::platform {

// Negative when a sorts before b, 0 when the collation finds them equal, positive otherwise.
int localizedStandardCompare(const QString& a, const QString& b, const QString& locale);

} // namespace zentrope::platform

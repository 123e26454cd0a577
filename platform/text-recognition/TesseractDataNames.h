#pragma once

#include <QStringList>

namespace zentrope::platform {

// The names of the Tesseract data installed in the folder Tesseract reads ("eng", "chi_sim", …).
QStringList installedTesseractDataNames();

} // namespace zentrope::platform

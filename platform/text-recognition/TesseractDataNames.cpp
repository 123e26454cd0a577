#include "TesseractDataNames.h"

#include <tesseract/baseapi.h>

#include <string>
#include <vector>

namespace zentrope::platform {

QStringList installedTesseractDataNames()
{
    // An empty language loads no model, so this only settles the data folder and lists it.
    tesseract::TessBaseAPI api;
    api.Init(nullptr, "");
    std::vector<std::string> names;
    api.GetAvailableLanguagesAsVector(&names);
    QStringList result;
    for (const std::string& name : names) result.append(QString::fromStdString(name));
    return result;
}

} // namespace zentrope::platform

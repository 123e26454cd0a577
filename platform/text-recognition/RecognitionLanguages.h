#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zentrope::platform {

// The languages text can be recognised in: the Tesseract language data installed on this
// computer, named by BCP-47 tags ("en-US", "de-DE", "zh-Hans") as the settings store them.
namespace RecognitionLanguages {

// The tags of the installed data, in no particular order and without repeats; empty when
// Tesseract finds no data folder.
QStringList supported();

// The names of the installed Tesseract data ("eng", "chi_sim", …).
QStringList installedDataNames();

// The tag for a Tesseract data name; none for data that is no language (orientation and script
// detection, equations, whole scripts) and for vertical-text variants of a listed language.
std::optional<QString> tag(const QString& dataName);

} // namespace RecognitionLanguages

} // namespace zentrope::platform

#pragma once

#include "SavedImageFormat.h"
#include "UserDefaults.h"

#include <QString>

#include <optional>

namespace zentrope {

// The save sheet's remembered folder, format and 1x choice, kept in user defaults under the
// same keys and with the same readings as the settings store. Every operation takes a defaults
// domain, the standard one when omitted.
namespace SavedOutputPreferences {

inline const QString lastFolderKey = QStringLiteral("zentrope.savedOutputFolder");
inline const QString formatKey = QStringLiteral("zentrope.savedOutputFormat");
inline const QString oneXKey = QStringLiteral("zentrope.savedOutputOneX");

// The remembered folder's path, only while it names an existing directory; a stale path stays
// stored until the next successful save.
std::optional<QString> lastFolder(const platform::UserDefaults& defaults = *platform::UserDefaults::standard());
// Remembers the folder that holds the file.
void rememberFolder(const QString& filePath, platform::UserDefaults& defaults = *platform::UserDefaults::standard());

// The remembered format; absent or any other stored value reads as PNG.
SavedImageFormat format(const platform::UserDefaults& defaults = *platform::UserDefaults::standard());
void setFormat(SavedImageFormat format, platform::UserDefaults& defaults = *platform::UserDefaults::standard());

// The remembered 1x choice; anything but a stored Boolean reads as false.
bool saveAtOneX(const platform::UserDefaults& defaults = *platform::UserDefaults::standard());
void setSaveAtOneX(bool oneX, platform::UserDefaults& defaults = *platform::UserDefaults::standard());

} // namespace SavedOutputPreferences

} // namespace zentrope

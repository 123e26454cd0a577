/*
 * Keeps the folder, format and 1x choice of the last save in the user defaults. Each reader checks
 * the type of the stored value before using it, so a missing or mistyped entry gives the fallback
 * instead of being converted.
 */
#include "SavedOutputPreferences.h"

#include <QFileInfo>

namespace zentrope::SavedOutputPreferences {

std::optional<QString> lastFolder(const platform::UserDefaults& defaults) {
    const QVariant stored = defaults.value(lastFolderKey);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const QString path = stored.toString();
    // A folder that has vanished counts as none, but its entry stays and works again once the
    // folder is back.
    if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

void rememberFolder(const QString& filePath, platform::UserDefaults& defaults) {
    defaults.setValue(lastFolderKey, QFileInfo(filePath).absolutePath());
}

SavedImageFormat format(const platform::UserDefaults& defaults) {
    const QVariant stored = defaults.value(formatKey);
    if (stored.typeId() != QMetaType::QString) return SavedImageFormat::png;
    // Text that names no format, such as "tiff", also falls back to PNG.
    return fromRawValue<SavedImageFormat>(stored.toString()).value_or(SavedImageFormat::png);
}

void setFormat(SavedImageFormat format, platform::UserDefaults& defaults) {
    defaults.setValue(formatKey, rawValue(format));
}

bool saveAtOneX(const platform::UserDefaults& defaults) {
    const QVariant stored = defaults.value(oneXKey);
    // Only a real Boolean counts: the text "true" or the number 1 reads as false.
    return stored.typeId() == QMetaType::Bool && stored.toBool();
}

void setSaveAtOneX(bool oneX, platform::UserDefaults& defaults) { defaults.setValue(oneXKey, oneX); }

} // namespace zentrope::SavedOutputPreferences

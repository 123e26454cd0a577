#pragma once

#include "RawValue.h"

namespace zentrope {

// The file formats in which a chosen image is saved. The raw values are stored in the settings.
enum class SavedImageFormat { png, jpeg, pdf };

QString rawValue(SavedImageFormat format);

// Exactly "png", "jpeg" or "pdf" (case-sensitive); anything else gives none.
template <>
std::optional<SavedImageFormat> fromRawValue<SavedImageFormat>(const QString& raw);

} // namespace zentrope

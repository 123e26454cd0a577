/*
 * Turns a saved image format into its stored text and back; parsing compares against rawValue()
 * itself, so both directions share one spelling.
 */
#include "SavedImageFormat.h"

namespace zentrope {

QString rawValue(SavedImageFormat format)
{
    switch (format) {
    case SavedImageFormat::png: return QStringLiteral("png");
    case SavedImageFormat::jpeg: return QStringLiteral("jpeg");
    case SavedImageFormat::pdf: return QStringLiteral("pdf");
    }
    // Reached only by a value that matches no case, such as one made by a cast.
    return QStringLiteral("png");
}

template <>
std::optional<SavedImageFormat> fromRawValue<SavedImageFormat>(const QString& raw)
{
    // A format added to the enum must join this list, or its stored text reads back as none.
    for (auto format : {SavedImageFormat::png, SavedImageFormat::jpeg, SavedImageFormat::pdf}) {
        if (rawValue(format) == raw) return format;
    }
    return std::nullopt;
}

} // namespace zentrope

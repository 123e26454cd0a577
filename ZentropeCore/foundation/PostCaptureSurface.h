#pragma once

#include "RawValue.h"

namespace zentrope::platform {
class UserDefaults;
}

namespace zentrope {

// The window that opens after an area or scrolling capture; also the user's setting for it.
enum class PostCaptureSurface { tinyPreview, editor };

template <>
std::span<const PostCaptureSurface> allCases<PostCaptureSurface>();
QString rawValue(PostCaptureSurface surface);
template <>
std::optional<PostCaptureSurface> fromRawValue<PostCaptureSurface>(const QString& raw);
QString title(PostCaptureSurface surface);

inline const QString postCaptureSurfaceUserDefaultsKey = QStringLiteral("zentrope.postCaptureSurface");

// The surface stored in a domain: "editor" gives editor, anything else (absent included) the
// Tiny Preview.
PostCaptureSurface storedPostCaptureSurface(const platform::UserDefaults& defaults);
void storePostCaptureSurface(platform::UserDefaults& defaults, PostCaptureSurface surface);

// The same over the standard domain.
PostCaptureSurface currentPostCaptureSurface();
void select(PostCaptureSurface surface);

} // namespace zentrope

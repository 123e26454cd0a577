/*
 * Turns the capture surface setting into text and back, and keeps it in user defaults. Writing
 * stores the text from rawValue() and reading compares against that same text, so the two
 * directions cannot drift apart. The calls without a defaults argument pass on to the stored
 * versions with the standard domain.
 */
#include "PostCaptureSurface.h"

#include "UserDefaults.h"
#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {
// allCases() hands out a view of this array, which therefore needs static lifetime.
constexpr std::array<PostCaptureSurface, 2> cases{PostCaptureSurface::tinyPreview, PostCaptureSurface::editor};
}

template <>
std::span<const PostCaptureSurface> allCases<PostCaptureSurface>()
{
    return cases;
}

QString rawValue(PostCaptureSurface surface)
{
    return surface == PostCaptureSurface::editor ? QStringLiteral("editor") : QStringLiteral("tinyPreview");
}

template <>
std::optional<PostCaptureSurface> fromRawValue<PostCaptureSurface>(const QString& raw)
{
    return caseWithRawValue<PostCaptureSurface>(raw);
}

QString title(PostCaptureSurface surface)
{
    return surface == PostCaptureSurface::editor ? L(QStringLiteral("Editor")) : L(QStringLiteral("Tiny Preview"));
}

PostCaptureSurface storedPostCaptureSurface(const platform::UserDefaults& defaults)
{
    const QVariant stored = defaults.value(postCaptureSurfaceUserDefaultsKey);
    // The type is checked first because toString() also converts other types: a byte array holding
    // "editor" still gives tinyPreview.
    const bool isEditor = stored.typeId() == QMetaType::QString && stored.toString() == rawValue(PostCaptureSurface::editor);
    return isEditor ? PostCaptureSurface::editor : PostCaptureSurface::tinyPreview;
}

void storePostCaptureSurface(platform::UserDefaults& defaults, PostCaptureSurface surface)
{
    defaults.setValue(postCaptureSurfaceUserDefaultsKey, rawValue(surface));
}

PostCaptureSurface currentPostCaptureSurface()
{
    return storedPostCaptureSurface(*platform::UserDefaults::standard());
}

void select(PostCaptureSurface surface)
{
    storePostCaptureSurface(*platform::UserDefaults::standard(), surface);
}

} // namespace zentrope

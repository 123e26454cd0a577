#pragma once

// Ownership: this header (the value types) was written first because the edit session keeps a
// frame configuration; the renderer helper owns the rest of the share-ready frame: the
// definitions of title(), ShareReadyFrameConfiguration::render() and everything else in
// ShareReadyFrame*.cpp, and may extend this header.
//
// The frame a final image is placed on: a background with a margin, an optional aspect for the
// whole canvas and an optional device mockup. The workflow library stores the three choices as
// their integer raw values and the three colours as EditorColor JSON, so raw values and defaults
// are a stored format.

#include "EditorColor.h"
#include "Geometry.h"
#include "ImageRef.h"
#include "ImageSizeLimits.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zentrope {

enum class ShareReadyFramePreset : std::int64_t {
    none = 0,
    paper = 1,
    slate = 2,
    sky = 3,
    ink = 4,
    transparent = 5,
    custom = 6,
    gradient = 7,
};

enum class ShareReadyFrameAspect : std::int64_t {
    automatic = 0,
    square = 1,
    wide = 2,
    portrait = 3,
    story = 4,
};

enum class ShareReadyFrameMockup : std::int64_t {
    none = 0,
    macWindow = 1,
    browser = 2,
    phone = 3,
};

namespace ShareReadyFrame {

inline constexpr std::int64_t rawValue(ShareReadyFramePreset v) { return static_cast<std::int64_t>(v); }
inline constexpr std::int64_t rawValue(ShareReadyFrameAspect v) { return static_cast<std::int64_t>(v); }
inline constexpr std::int64_t rawValue(ShareReadyFrameMockup v) { return static_cast<std::int64_t>(v); }

template <typename Enum>
constexpr std::optional<Enum> fromRawValue(std::int64_t raw);

template <>
constexpr std::optional<ShareReadyFramePreset> fromRawValue<ShareReadyFramePreset>(std::int64_t raw) {
    if (raw < 0 || raw > 7) return std::nullopt;
    return static_cast<ShareReadyFramePreset>(raw);
}
template <>
constexpr std::optional<ShareReadyFrameAspect> fromRawValue<ShareReadyFrameAspect>(std::int64_t raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return static_cast<ShareReadyFrameAspect>(raw);
}
template <>
constexpr std::optional<ShareReadyFrameMockup> fromRawValue<ShareReadyFrameMockup>(std::int64_t raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<ShareReadyFrameMockup>(raw);
}

inline constexpr std::array<ShareReadyFramePreset, 8> allPresets = {
    ShareReadyFramePreset::none,        ShareReadyFramePreset::paper,  ShareReadyFramePreset::slate,
    ShareReadyFramePreset::sky,         ShareReadyFramePreset::ink,    ShareReadyFramePreset::transparent,
    ShareReadyFramePreset::custom,      ShareReadyFramePreset::gradient};
inline constexpr std::array<ShareReadyFrameAspect, 5> allAspects = {
    ShareReadyFrameAspect::automatic, ShareReadyFrameAspect::square, ShareReadyFrameAspect::wide,
    ShareReadyFrameAspect::portrait, ShareReadyFrameAspect::story};
inline constexpr std::array<ShareReadyFrameMockup, 4> allMockups = {
    ShareReadyFrameMockup::none, ShareReadyFrameMockup::macWindow, ShareReadyFrameMockup::browser,
    ShareReadyFrameMockup::phone};

// Localised titles ("Paper", "Wide 16:9", "Browser window", …); defined by the renderer helper.
QString title(ShareReadyFramePreset preset);
QString title(ShareReadyFrameAspect aspect);
QString title(ShareReadyFrameMockup mockup);

} // namespace ShareReadyFrame

struct ShareReadyFrameConfiguration {
    ShareReadyFramePreset preset = ShareReadyFramePreset::none;
    ShareReadyFrameAspect aspect = ShareReadyFrameAspect::automatic;
    ShareReadyFrameMockup mockup = ShareReadyFrameMockup::none;
    EditorColor customColour{0.24, 0.27, 0.34, 1};
    EditorColor gradientStart{0.12, 0.18, 0.35, 1};
    EditorColor gradientEnd{0.44, 0.18, 0.52, 1};

    // Whether framing applies at all.
    bool usesFrame() const {
        return preset != ShareReadyFramePreset::none || mockup != ShareReadyFrameMockup::none;
    }

    // The framed image; the input itself (no copy) when usesFrame() is false; null on failure.
    // Defined by the renderer helper.
    ImageRef render(const ImageRef& image) const;

    static std::optional<QSize> renderablePixelSize(const Rect& rect) {
        return ImageSizeLimits::renderablePixelSize(rect);
    }
    static bool isRenderableImage(std::int64_t width, std::int64_t height) {
        return ImageSizeLimits::isRenderable(width, height);
    }

    friend bool operator==(const ShareReadyFrameConfiguration&, const ShareReadyFrameConfiguration&) = default;
};

} // namespace zentrope

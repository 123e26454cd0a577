#pragma once

#include "Geometry.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace zentrope {

// How images are described to an agent: sent at most 1568 pixels on the long side (never
// scaled up), boxes in whole pixels of the full image from its top-left corner, and a summary
// that always states the full size. Any thread.
namespace AgentImageWork {

inline constexpr int maximumLongSide = 1568;

struct SentSize {
    long width = 0;
    long height = 0;
    friend bool operator==(const SentSize&, const SentSize&) = default;
};

SentSize sentSize(long width, long height, long maximum);
// Base64 of the PNG of the image at its sent size; none when scaling or encoding fails.
std::optional<QString> pngBase64(const QImage& image, long maximum = maximumLongSide);
// A rectangle in pixels from the bottom left, given from the top left and made integral.
Rect topLeft(const Rect& rect, double imageHeight);
// "x 10, y 39, width 31, height 41", one line per rectangle.
QString boxList(const std::vector<Rect>& rects, double imageHeight);
QString captureSummary(const QString& label, const QImage& image, long redactions);

} // namespace AgentImageWork

} // namespace zentrope

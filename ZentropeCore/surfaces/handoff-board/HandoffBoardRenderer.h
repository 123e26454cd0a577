#pragma once

#include "HandoffBoard.h"

#include <QImage>
#include <QSize>
#include <QRectF>

#include <optional>
#include <vector>

namespace zentrope::HandoffBoardRenderer {

inline constexpr int width = 1440;

// Where one card and its picture land, in pixels from the image's top left.
struct CardGeometry {
    QRectF card;
    QRectF image;
};

// The cards laid out from the top: 48 margins, 32 gaps, pictures fitted into 1280 × 900 and
// never enlarged, centred (half pixels kept).
std::vector<CardGeometry> layout(const HandoffBoard& board);

// The board as one image 1440 pixels wide, or none with fewer than two cards or when the
// bitmap cannot be made. Captions and badges are drawn in fixed light colours, so they read
// on the white cards whatever the interface's appearance. Main thread.
std::optional<QImage> render(const HandoffBoard& board);

} // namespace zentrope::HandoffBoardRenderer

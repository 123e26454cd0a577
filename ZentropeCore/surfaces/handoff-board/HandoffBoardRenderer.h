#pragma once

#include "HandoffBoard.h"

#include <QImage>
#include <QSize>
#include <QRectF>

#include <optional>
#include <vector>

namespace zentrope::HandoffBoardRenderer {

inline constexpr int width = 1440;

// One part of a card's picture: the rows of the capture it shows (in the capture's pixels) and
// where they land.
struct PicturePiece {
    QRectF source;
    QRectF target;
    bool operator==(const PicturePiece&) const = default;
};

// Where one card and its picture land, in pixels from the image's top left. `image` bounds
// the picture's pieces: one for most captures, side-by-side columns for a tall one.
struct CardGeometry {
    QRectF card;
    QRectF image;
    std::vector<PicturePiece> pieces;
};

// The cards laid out from the top: 48 margins, 32 gaps, pictures fitted into 1280 × 900 and
// never enlarged, centred (half pixels kept). A capture that fitting would shrink below its
// width's scale to meet the 900 (a scrolling capture) is cut into columns set side by side
// instead, each at most 1800 high, so that it stays readable. A column ends on a row that
// holds no ink (or the least), a little above the even cut, so no line of text is cut in two.
std::vector<CardGeometry> layout(const HandoffBoard& board);

// The board as one image 1440 pixels wide, or none with fewer than two cards or when the
// bitmap cannot be made. Captions and badges are drawn in fixed light colours, so they read
// on the white cards whatever the interface's appearance. Main thread.
std::optional<QImage> render(const HandoffBoard& board);

} // namespace zentrope::HandoffBoardRenderer

#pragma once

// What the overlay tests read back from a view: its drawing alone, over full transparency, and
// pixels addressed in view points from the bottom left.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zentrope::testing {

// The alpha of the overlays' dimming, black at 0.42.
inline constexpr int kDimAlpha = 107;

inline QImage rendered(QWidget& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

} // namespace zentrope::testing

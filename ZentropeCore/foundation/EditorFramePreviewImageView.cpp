/*
 * Paints a checkerboard and, over it, the current image fitted to the view. Setting an image only
 * stores it and schedules a repaint; the placement is worked out again on each paint, so it
 * follows the view's size.
 */
#include "EditorFramePreviewImageView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentrope {

EditorFramePreviewImageView::EditorFramePreviewImageView(QWidget* parent) : QWidget(parent) {}

void EditorFramePreviewImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

// The bottom-left square, column 0 and row 0, is the lighter grey.
QColor EditorFramePreviewImageView::squareColour(int column, int row) {
    return (column + row) % 2 == 0 ? QColor::fromRgbF(0.94f, 0.94f, 0.94f) : QColor::fromRgbF(0.86f, 0.86f, 0.86f);
}

// An image of 400 by 200 in a view of 100 by 100 is drawn 100 by 50 at (0, 25). One smaller than
// the view is scaled up to fit. An empty size gives an empty rectangle.
QRectF EditorFramePreviewImageView::imageRect(QSizeF imageSize, QSizeF viewSize) {
    if (imageSize.isEmpty() || viewSize.isEmpty()) return {};
    const QSizeF fitted = imageSize.scaled(viewSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((viewSize.width() - fitted.width()) / 2, (viewSize.height() - fitted.height()) / 2), fitted);
}

void EditorFramePreviewImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Rounded up to cover partial squares: a height of 25 needs 3 rows, the top one starting at
    // -5.
    const int rows = int(std::ceil(height() / double(squareSize)));
    const int columns = int(std::ceil(width() / double(squareSize)));
    // Only the squares that meet the dirty area; rows count from the bottom edge.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect square(column * squareSize, height() - (row + 1) * squareSize, squareSize, squareSize);
            const QRect part = square.intersected(dirty);
            if (!part.isEmpty()) painter.fillRect(part, squareColour(column, row));
        }
    }
    if (image_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(image_.size(), size()), image_);
}

} // namespace zentrope

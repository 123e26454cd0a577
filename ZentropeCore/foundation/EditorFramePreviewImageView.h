#pragma once

#include <QImage>
#include <QWidget>

namespace zentrope {

// An image scaled proportionally into the view and centred, drawn over a light grey
// checkerboard of 10-point squares so that the transparent parts of a share-ready frame show
// as such. The editor's frame popover and the workflows' frame card both show their previews
// in it.
class EditorFramePreviewImageView : public QWidget {
public:
    static constexpr int squareSize = 10;

    explicit EditorFramePreviewImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    // A null image shows the checkerboard alone.
    void setImage(const QImage& image);

    // The grey of the square in the column and row counted from the bottom left.
    static QColor squareColour(int column, int row);
    // Where the image is drawn in the view: fitted, centred, never enlarged past the view.
    static QRectF imageRect(QSizeF imageSize, QSizeF viewSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace zentrope

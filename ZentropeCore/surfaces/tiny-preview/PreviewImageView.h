#pragma once

#include "ImageRef.h"

#include <QByteArray>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace zentrope {

// The capture scaled into the preview. Dragging it 4 points drags the PNG out as a file (one
// drag per press); a press never moves the window. Its copy() is the Copy command.
class PreviewImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double dragThreshold = 4;

    explicit PreviewImageView(QWidget* parent = nullptr);

    void setImage(ImageRef image);
    const ImageRef& image() const { return image_; }
    std::optional<QByteArray> pngData;
    bool isDragHintVisible() const { return dragHintVisible_; }

    std::function<void()> onDragCompleted;
    // Asked when a drag out is about to start; false starts none until the next press.
    std::function<bool()> mayDrag;
    std::function<void()> onCopy;

    Q_INVOKABLE void copy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF imageRect() const;
    void setDragHintVisible(bool visible);

    ImageRef image_;
    std::optional<QPointF> dragOrigin_;
    bool hasStartedDrag_ = false;
    bool dragHintVisible_ = false;
};

} // namespace zentrope

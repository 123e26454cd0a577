#pragma once

#include "ImageRef.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace zentrope {

class PinHoverToolbar;

// The pin's content: the image scaled to the window with rounded corners, and the hover
// toolbar above it. Dragging the image moves the pin; a right click opens its menu.
class PinnedCaptureView : public QWidget {
public:
    PinnedCaptureView(ImageRef image, QWidget* parent = nullptr);

    PinHoverToolbar* toolbar() const { return toolbar_; }
    std::function<QMenu*()> contextMenuProvider;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ImageRef image_;
    PinHoverToolbar* toolbar_;
};

} // namespace zentrope

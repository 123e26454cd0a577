#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace zentrope {

class PinnedCaptureView;

// The pin's window: frameless, above other windows and on every desktop, translucent where a
// compositing manager runs and cut to its rounded shape where none does. Esc and Ctrl+W close
// it, Ctrl+C copies; an edge press resizes it keeping the aspect, down to 80 × 60 where the
// aspect allows (PinnedCaptureGeometry::minimumSize).
class PinnedCapturePanel : public QWidget {
public:
    static constexpr int minimumWidth = 80;
    static constexpr int minimumHeight = 60;
    static constexpr double cornerRadius = 10;

    PinnedCapturePanel(PinnedCaptureView* content, QSize initialSize);

    PinnedCaptureView* content() const { return content_; }
    double aspectRatio() const { return aspect_; }

    std::function<void()> onCopyCommand;
    // The window closes (any way); told once per close.
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShape();
    Qt::Edges edgesAt(QPointF point) const;

    PinnedCaptureView* content_;
    double aspect_;
    // The left button's press, until a drag hands the window to the window manager.
    struct Press {
        QPointF at;
        Qt::Edges edges;
    };
    std::optional<Press> press_;
};

} // namespace zentrope

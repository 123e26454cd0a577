#pragma once

#include <QSizeF>
#include <QWidget>

#include <optional>

#include <functional>

class QLabel;

namespace zentrope {

class ChromeButton;

// The preview's top strip: close button, grip and the capture's pixel size. Dragging it moves
// the window.
class PreviewHeaderView : public QWidget {
public:
    explicit PreviewHeaderView(QWidget* parent = nullptr);

    // "<width> × <height>", each cut toward zero.
    void setPixelSize(QSizeF size);
    QString sizeText() const;
    // Shows "Not scanned" beside the size, in a warning colour, while set.
    void setUnscanned(bool unscanned);
    bool isMarkedUnscanned() const;
    ChromeButton* closeButton() const { return closeButton_; }
    QRectF gripFrame() const;

    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateAppearance();

    // Where the left button went down, until the drag starts the move or the button comes up.
    std::optional<QPointF> pressedAt_;

    ChromeButton* closeButton_;
    QLabel* sizeLabel_;
    QLabel* unscannedLabel_;
};

} // namespace zentrope

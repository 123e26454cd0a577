#pragma once

#include <QSizeF>
#include <QWidget>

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
    ChromeButton* closeButton() const { return closeButton_; }
    QRectF gripFrame() const;

    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateAppearance();

    ChromeButton* closeButton_;
    QLabel* sizeLabel_;
};

} // namespace zentrope

#pragma once

#include <QAbstractButton>

namespace zentrope {

// The pin's red close dot; a cross shows on it while the pointer is over it.
class PinCloseDot : public QAbstractButton {
public:
    explicit PinCloseDot(QWidget* parent = nullptr);

    bool isHovering() const { return isHovering_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isHovering_ = false;
};

} // namespace zentrope

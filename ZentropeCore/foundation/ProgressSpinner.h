#pragma once

#include <QTimer>
#include <QWidget>

namespace zentrope {

// An indeterminate spinner: an arc in the secondary label colour that turns while it runs,
// hidden while stopped. It is `side` pixels square unless its owner gives it another frame,
// which the arc then fills.
class ProgressSpinner final : public QWidget {
public:
    static constexpr int side = 16;

    explicit ProgressSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }

    void start();
    void stop();
    bool isSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

} // namespace zentrope

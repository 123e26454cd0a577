#pragma once

#include <QTimer>
#include <QWidget>

namespace zentrope {

// A small indeterminate spinner: an arc in the secondary label colour that turns while it runs,
// hidden while stopped.
class ProgressSpinner final : public QWidget {
public:
    static constexpr int side = 16;

    explicit ProgressSpinner(QWidget* parent = nullptr);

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

#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace zentrope {

// The indeterminate spinner of the panel's recognising state: an arc that turns while it runs,
// drawn to fill the frame its owner gives it. Hidden while stopped.
class RecognitionSpinner : public QWidget {
public:
    explicit RecognitionSpinner(QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    QColor color_;
    int angle_ = 0;
};

} // namespace zentrope

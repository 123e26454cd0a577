#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace zentrope {

// Two handles over the clip's length that set the kept start and end, with OK and Cancel.
class RecordingTrimBar final : public QWidget {
public:
    explicit RecordingTrimBar(QWidget* parent = nullptr);

    // Shows the bar over a clip of that many seconds with the given kept range.
    void begin(double duration, double start, double end);
    double start() const { return start_; }
    double end() const { return end_; }
    void setRange(double start, double end);

    // OK (true) or Cancel (false), with the range.
    std::function<void(bool, double, double)> onFinish;
    // Called while a handle moves, with the time it shows.
    std::function<void(double)> onScrub;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF track() const;
    double timeAt(double x) const;
    double xAt(double time) const;
    void finish(bool ok);

    QPushButton* ok_;
    QPushButton* cancel_;
    double duration_ = 0;
    double start_ = 0;
    double end_ = 0;
    enum class Handle { none, start, end } dragging_ = Handle::none;
};

} // namespace zentrope

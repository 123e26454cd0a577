#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace zentrope {

// "Drag into any app": drags the deliverable video file out, from the first move of a press.
class RecordingDragHandle final : public QWidget {
public:
    explicit RecordingDragHandle(QWidget* parent = nullptr);

    // Asked for the file at the start of each drag; none starts nothing.
    std::function<std::optional<QString>()> fileURL;
    void setEnabledForDrag(bool enabled);
    bool isEnabledForDrag() const { return enabled_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool enabled_ = true;
    bool pressed_ = false;
};

} // namespace zentrope

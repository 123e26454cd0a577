#pragma once

#include "PinToolbarButton.h"

#include <QByteArray>
#include <QPointF>

#include <functional>
#include <optional>

namespace zentrope {

// Drags the pin's image out as a PNG file once the pointer moved 4 points from the press;
// one drag per press. It never acts as a button.
class PinDragHandle : public PinToolbarButton {
public:
    static constexpr double dragThreshold = 4;

    explicit PinDragHandle(QWidget* parent = nullptr);

    std::function<std::optional<QByteArray>()> pngDataProvider;
    bool hasStartedDrag() const { return hasStartedDrag_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> dragOrigin_;
    bool hasStartedDrag_ = false;
};

} // namespace zentrope

#pragma once

#include "ChromeButton.h"

#include <QByteArray>
#include <QPointF>

#include <functional>
#include <optional>

namespace zentrope {

// A button that is dragged rather than clicked: once the pointer has moved 4 points with the
// button held, it asks its owner for PNG bytes and drags them out as a file of the captures
// folder (with the PNG and a TIFF). One drag per press; a click alone does nothing.
class EditorDragButton : public ChromeButton {
public:
    static constexpr double dragThreshold = 4;

    explicit EditorDragButton(QWidget* parent = nullptr);
    EditorDragButton(const QString& symbol, const QString& label, double pointSize = defaultPointSize,
                     QWidget* parent = nullptr);

    // Asked once per drag, on the main thread; none starts no drag.
    std::function<std::optional<QByteArray>()> pngDataProvider;
    // Told after a drag of this button was taken by its target.
    std::function<void()> onDragCompleted;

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

#pragma once

#include "Geometry.h"

#include <QString>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace zentrope {

// The content of one display's overlay during an area selection: dims the display, cuts the
// selection (or, before a drag, the clickable window under the pointer) out of the dimming and
// shows the selection's position and size beside the pointer. The selection controller pushes
// the selection and pointer in; the view's own mouse handling serves only when events reach it.
//
// View coordinates are points with the origin at the bottom left of the view, y up. The view
// knows the global frame its window covers, for the conversions to and from global points.
class SelectionOverlayView : public QWidget {
public:
    explicit SelectionOverlayView(QWidget* parent = nullptr);

    std::function<void()> onCancel;
    // A finished selection of the view's own mouse handling, in view coordinates.
    std::function<void(Rect)> onSelection;

    // The global frame (points) the view covers; none leaves conversions unconverted.
    void setScreenFrame(std::optional<Rect> frame) { screenFrame_ = frame; }
    const std::optional<Rect>& screenFrame() const { return screenFrame_; }

    const Rect& selection() const { return selection_; }
    void setSelection(const Rect& selection) { selection_ = selection; }
    const Point& cursorPoint() const { return cursorPoint_; }
    void setCursorPoint(const Point& point) { cursorPoint_ = point; }
    bool showsGeometryReadout() const { return showsGeometryReadout_; }
    void setShowsGeometryReadout(bool shows) { showsGeometryReadout_ = shows; }
    // The frame of the clickable window under the pointer, in global points.
    const std::optional<Rect>& hoverWindowFrame() const { return hoverWindowFrame_; }
    void setHoverWindowFrame(const std::optional<Rect>& frame) { hoverWindowFrame_ = frame; }

    Rect bounds() const { return {0, 0, double(width()), double(height())}; }
    // A still of the screen under the view, painted where the view would be see-through; null
    // where translucent windows show what lies under them.
    const QImage& backdrop() const { return backdrop_; }
    void setBackdrop(QImage backdrop) { backdrop_ = std::move(backdrop); }
    Rect convertFromScreen(const Rect& rect) const;
    Rect convertToScreen(const Rect& rect) const;
    Point convertFromScreen(const Point& point) const;
    // The global point of a position in the view's widget coordinates.
    Point globalPoint(const QPointF& widgetPosition) const;

    // The readout's two lines for a selection in global points: position, then size. The
    // position is the selection's top left measured from the top left of the main display
    // (whose Qt geometry is `mainGeometry`), as every X11 tool gives it.
    static std::pair<QString, QString> readoutLines(const Rect& globalSelection, const QRectF& mainGeometry);
    // Where a readout box of `size` goes in `bounds`, beside the pointer `cursor`.
    static Rect readoutBox(const Rect& bounds, const Point& cursor, const Size& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawHoverHole(QPainter& painter) const;
    void drawSelection(QPainter& painter) const;
    void drawGeometryReadout(QPainter& painter, const Rect& selection) const;
    Point clampedLocation(const QMouseEvent* event) const;
    void dragTo(const Point& location);

    std::optional<Point> startPoint_;
    Rect selection_;
    Point cursorPoint_;
    bool showsGeometryReadout_ = false;
    std::optional<Rect> hoverWindowFrame_;
    std::optional<Rect> screenFrame_;
    QImage backdrop_;
};

} // namespace zentrope

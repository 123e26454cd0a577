#pragma once

#include "Geometry.h"
#include "WindowSelection.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

// The content of the one overlay that covers every display during a window selection: dims
// everything, cuts the window under the pointer out of the dimming, outlines and labels it,
// and reports a click on it once. A click on no window cancels. View coordinates are points
// from the bottom left of the view, y up; the view knows the global frame it covers.
class WindowSelectionOverlayView : public QWidget {
public:
    // `windows` front-to-back, fixed for the view's life. The view takes its size from the
    // window it fills.
    explicit WindowSelectionOverlayView(std::vector<WindowSelection> windows, QWidget* parent = nullptr);

    std::function<void()> onCancel;
    // Called at most once per view.
    std::function<void(const WindowSelection&)> onSelection;

    void setScreenFrame(std::optional<Rect> frame) { screenFrame_ = frame; }
    const std::optional<Rect>& screenFrame() const { return screenFrame_; }

    const std::vector<WindowSelection>& windows() const { return windows_; }
    const std::optional<WindowSelection>& highlightedWindow() const { return highlightedWindow_; }
    bool didCompleteSelection() const { return didCompleteSelection_; }
    // Reports the highlighted window through onSelection, unless there is none or one was
    // reported already.
    void reportHighlightedWindow();

    // Highlights the frontmost window at a global point; redraws only when that changes.
    void updateHighlightedWindow(const Point& globalPoint);
    // The global point of a position in the view's widget coordinates.
    Point globalPoint(const QPointF& widgetPosition) const;

    Rect bounds() const { return {0, 0, double(width()), double(height())}; }
    // A still of the screen under the view, painted where the view would be see-through; null
    // where translucent windows show what lies under them.
    const QImage& backdrop() const { return backdrop_; }
    void setBackdrop(QImage backdrop) { backdrop_ = std::move(backdrop); }

    // Where a label box of a text of `textSize` goes in a window's visible rectangle.
    static Rect labelBox(const Rect& window, const Size& textSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawLabel(QPainter& painter, const QString& text, const Rect& rect) const;
    void drawHint(QPainter& painter) const;

    std::vector<WindowSelection> windows_;
    std::optional<WindowSelection> highlightedWindow_;
    bool didCompleteSelection_ = false;
    std::optional<Rect> screenFrame_;
    QImage backdrop_;
};

} // namespace zentrope

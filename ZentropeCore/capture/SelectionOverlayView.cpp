/*
 * Paints a dimming layer over one display, cuts a hole in it for the selection or the hovered
 * window, and turns left-button drags into a selection rectangle. Widget positions (y down) are
 * flipped into view coordinates (y up) as they arrive and flipped back when drawn; global points
 * differ from view points by the origin of the screen frame. The mouse handlers and the setters
 * write the same selection and pointer, and painting reads them. The handlers ask for a repaint
 * themselves, while the setters merely store, so code that pushes state in has to call update()
 * afterwards.
 */
#include "SelectionOverlayView.h"

#include "OverlayPainting.h"
#include "ScreenCoordinates.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zentrope {

using namespace OverlayPainting;

namespace {

// Built on the first call, because a QFont needs the application object to exist. Measuring and
// drawing share this one font, which is what makes the box fit its text.
const QFont& readoutFont() {
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}

} // namespace

SelectionOverlayView::SelectionOverlayView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // Keeps the alpha of what is painted, so a hole cut in the dimming can be see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

// Both systems have y up, so this is a plain shift without a flip or scaling. With a screen frame
// starting at (1000, 0), the global rectangle (1300, 20, 50, 50) becomes (300, 20, 50, 50).
Rect SelectionOverlayView::convertFromScreen(const Rect& rect) const {
    if (!screenFrame_) return rect;
    return rect.offsetBy(-screenFrame_->minX(), -screenFrame_->minY());
}

Rect SelectionOverlayView::convertToScreen(const Rect& rect) const {
    if (!screenFrame_) return rect;
    return rect.offsetBy(screenFrame_->minX(), screenFrame_->minY());
}

Point SelectionOverlayView::convertFromScreen(const Point& point) const {
    if (!screenFrame_) return point;
    return {point.x - screenFrame_->minX(), point.y - screenFrame_->minY()};
}

Point SelectionOverlayView::globalPoint(const QPointF& widgetPosition) const {
    // The namespace has to be spelled out: inside the class the member of the same name hides the
    // free function.
    return OverlayPainting::globalPoint(widgetPosition, height(), screenFrame_);
}

std::pair<QString, QString> SelectionOverlayView::readoutLines(const Rect& global, const QRectF& mainGeometry) {
    // Only the position depends on the main display's geometry, since it is turned to y down
    // there. Width and height are the same in both systems and are taken from the global rectangle
    // directly.
    const QRectF desktop = platform::qtRectFromGlobal(global, mainGeometry);
    // printf rounding, in the C locale whatever the interface language.
    return {QString::asprintf("X %.0f   Y %.0f", desktop.left(), desktop.top()),
            QString::asprintf("W %.0f   H %.0f", global.width(), global.height())};
}

// With y up, the returned y is the box's lower edge. The box goes 12 points right of and below the
// pointer, flips above it when there is no room below, and is then held 8 points inside the
// bounds. If the bounds are too small for that, the left and bottom margins win: an 80 wide view
// with a 100 wide box gives x = 8, and the box runs over the right edge.
Rect SelectionOverlayView::readoutBox(const Rect& b, const Point& c, const Size& size) {
    const double x = std::min(std::max(b.minX() + 8, b.maxX() - size.width - 8), std::max(c.x + 12, b.minX() + 8));
    // The highest lower edge that still leaves 8 points above the box. For a view 80 high and a
    // box 40 high it is 32, which also caps the flipped position.
    const double top = std::max(b.minY() + 8, b.maxY() - size.height - 8);
    const double below = c.y - size.height - 12;
    const double y = below >= b.minY() + 8 ? std::min(top, below) : std::min(top, c.y + 12);
    return {x, y, size.width, size.height};
}

void SelectionOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dimming has to come first, as the holes are cut out of it. A selection with an area
    // replaces the hover hole; until a press has grown into one, the hovered window stays
    // highlighted.
    dim(painter, bounds(), height(), backdrop_);
    if (selection_.isEmpty()) {
        drawHoverHole(painter);
    } else {
        drawSelection(painter);
    }
}

void SelectionOverlayView::drawHoverHole(QPainter& painter) const {
    // Without a screen frame the global window frame cannot be placed in the view, so nothing is
    // drawn instead of passing it through unconverted.
    if (!hoverWindowFrame_ || !screenFrame_) return;
    // Clipping leaves just this display's share of a window that spans several, and nothing of one
    // that lies elsewhere.
    const Rect hole = convertFromScreen(*hoverWindowFrame_).intersected(bounds());
    if (hole.isEmpty()) return;
    cutOutHighlight(painter, hole, height(), backdrop_);
}

void SelectionOverlayView::drawSelection(QPainter& painter) const {
    // Clearing comes before the strokes, because it would wipe out the part of the outline that
    // lies inside the selection.
    clear(painter, selection_, height(), backdrop_);
    const QRectF outline = toWidget(selection_.insetBy(0.5, 0.5), height());
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The wide dark stroke goes under the narrower light one on the same path, leaving 1 point of
    // dark on either side, so the outline stands out on bright and dark content alike.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.78F), 4));
    painter.drawRect(outline);
    painter.setPen(QPen(QColor::fromRgbF(0.78F, 0.78F, 0.78F, 0.98F), 2));
    painter.drawRect(outline);
    painter.restore();
    if (showsGeometryReadout_) drawGeometryReadout(painter, selection_);
}

void SelectionOverlayView::drawGeometryReadout(QPainter& painter, const Rect& selection) const {
    const QScreen* main = QGuiApplication::primaryScreen();
    const auto [position, size] = readoutLines(convertToScreen(selection), main ? QRectF(main->geometry()) : QRectF());
    painter.save();
    painter.setFont(readoutFont());
    const QFontMetricsF metrics(readoutFont());
    const double lineHeight = metrics.height();
    // The 18 is 9 points of padding on each side. The 16 is 7 below, 2 between the lines and 7
    // above, matching the offsets used for the text below.
    const Size box{std::max(metrics.horizontalAdvance(position), metrics.horizontalAdvance(size)) + 18,
                   2 * lineHeight + 16};
    const Rect placed = readoutBox(bounds(), cursorPoint_, box);

    QPainterPath path;
    path.addRoundedRect(toWidget(placed, height()), 7, 7);
    painter.fillPath(path, QColor::fromRgbF(0.07F, 0.07F, 0.07F, 0.92F));
    painter.strokePath(path, QPen(QColor::fromRgbF(0.9F, 0.9F, 0.9F, 0.25F), 1));

    painter.setPen(Qt::white);
    // With y up the lower line is the one nearer minY, so the size is drawn at the bottom and the
    // position one line height plus 2 above it.
    drawText(painter, size, {placed.minX() + 9, placed.minY() + 7}, height());
    drawText(painter, position, {placed.minX() + 9, placed.minY() + 7 + lineHeight + 2}, height());
    painter.restore();
}

// Qt keeps sending moves to the pressed widget after the pointer has left it, hence the clamp. The
// upper limits are included because these are edges and not pixel indices: a selection in a 400
// wide view can reach x = 400.
Point SelectionOverlayView::clampedLocation(const QMouseEvent* event) const {
    const Point p = fromWidget(event->position(), height());
    const Rect b = bounds();
    return {std::clamp(p.x, b.minX(), b.maxX()), std::clamp(p.y, b.minY(), b.maxY())};
}

// Needs a drag in progress, as it dereferences the start point; both callers check that first.
// Taking minimum and distance makes any drag direction give a positive size: from (300, 200) to
// (100, 250) the selection is (100, 200, 200, 50).
void SelectionOverlayView::dragTo(const Point& location) {
    cursorPoint_ = location;
    const Point& s = *startPoint_;
    selection_ = Rect(std::min(location.x, s.x), std::min(location.y, s.y), std::abs(location.x - s.x),
                      std::abs(location.y - s.y));
}

void SelectionOverlayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const Point location = clampedLocation(event);
    cursorPoint_ = location;
    startPoint_ = location;
    // Drops the previous selection at once, so a press without a drag cannot report it again.
    selection_ = Rect::zero();
    update();
}

void SelectionOverlayView::mouseMoveEvent(QMouseEvent* event) {
    if (!startPoint_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    dragTo(clampedLocation(event));
    update();
}

void SelectionOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !startPoint_) return QWidget::mouseReleaseEvent(event);
    // The release point counts too, so the result does not depend on a last move event having
    // arrived.
    dragTo(clampedLocation(event));
    // The drag ends before the callbacks run. The selection itself stays set and painted until a
    // new press or setSelection replaces it.
    startPoint_.reset();
    update();
    // Less than 2 points in either direction counts as a click and cancels, so a 1 by 200 drag
    // selects nothing.
    if (selection_.width() >= 2 && selection_.height() >= 2) {
        if (onSelection) onSelection(selection_);
    } else if (onCancel) {
        onCancel();
    }
}

void SelectionOverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    if (onCancel) onCancel();
}

} // namespace zentrope

// Found links on the canvas: dashed underlines (a frame around a QR code), hover and the bubble.

#include "EditorCanvasView.h"

#include "EditorLinkBubble.h"
#include "NamedColor.h"

#include <QPainter>

#include <algorithm>

namespace zentrope {

namespace {

// Only an overlap with area counts. Boxes spanning x 0 to 10 and 10 to 20 share an edge of width
// 0, so neither covers the other.
bool intersectsAny(const Rect& box, const std::vector<Rect>& covers) {
    const Rect b = box.standardized();
    return std::any_of(covers.begin(), covers.end(), [&](const Rect& c) {
        const Rect i = b.intersected(c.standardized());
        return !i.isNull() && i.width() > 0 && i.height() > 0;
    });
}

} // namespace

void EditorCanvasView::setFoundLinks(std::vector<FoundLink> links) {
    // The hovered link may not be in the new list, so the hover is dropped and updateLinkBubble
    // hides the bubble and repaints.
    foundLinks_ = std::move(links);
    hoveredLink_.reset();
    updateLinkBubble();
}

// Scales by the zoom, then shifts by the image's corner in the view. With the image at x 20 and
// zoom 2, a box at x 10 and 30 wide lands at x 40 and is 60 wide. Without a session the box comes
// back unscaled.
Rect EditorCanvasView::viewRect(const Rect& imageBox) const {
    if (!session_) return imageBox;
    const Rect image = imageRect(*session_);
    const Rect r = imageBox.standardized();
    return Rect(image.minX() + r.minX() * zoom_, image.minY() + r.minY() * zoom_, r.width() * zoom_,
                r.height() * zoom_);
}

// Drawing and hit testing both use this list, so a link that isn't drawn can't be hovered. It is
// empty during a drag that has a draft, while text is edited and under every tool but select.
std::vector<EditorCanvasView::HoveredLink> EditorCanvasView::visibleLinkRects() const {
    std::vector<HoveredLink> pairs;
    if (tool_ != EditorTool::select || draft_ || textEditor_ || !session_) return pairs;
    // Redactions, blurs and erasures hide the links beneath them. Each box is tested alone, so a
    // link with two boxes can lose one and keep the other.
    std::vector<Rect> covers;
    for (const auto& annotation : session_->annotations())
        if (annotation.is<EditorAnnotation::Redact>() || annotation.is<EditorAnnotation::Blur>() ||
            annotation.is<EditorAnnotation::Erase>())
            covers.push_back(annotation.bounds());
    for (const FoundLink& link : foundLinks_) {
        std::vector<Rect> boxes = link.rects;
        // A code box that is already among the link's boxes is not added again, or it would be
        // drawn twice.
        for (const Rect& code : link.codeRects)
            if (std::find(boxes.begin(), boxes.end(), code) == boxes.end()) boxes.push_back(code);
        for (const Rect& box : boxes)
            if (!intersectsAny(box, covers)) pairs.push_back({link, box});
    }
    return pairs;
}

void EditorCanvasView::drawFoundLinks(QPainter& painter) {
    const auto pairs = visibleLinkRects();
    if (pairs.empty()) return;
    painter.save();
    const QColor accent = namedColor(NamedColor::controlAccent);
    for (const auto& pair : pairs) {
        const Rect v = viewRect(pair.rect);
        // Link and box are both compared, so only the box under the pointer is highlighted when a
        // link has several.
        const bool hovered = hoveredLink_ && hoveredLink_->link == pair.link && hoveredLink_->rect == pair.rect;
        QColor stroke = accent;
        stroke.setAlphaF(0.9f);
        QPen pen(stroke, 1.5);
        if (hovered) {
            QColor fill = accent;
            fill.setAlphaF(0.16f);
            painter.fillRect(widgetRect(v.insetBy(-2, -1)), fill);
        } else {
            // Qt counts dashes in pen widths. Dividing by the width of 1.5 gives dashes of 3 and
            // gaps of 2 in painter units.
            pen.setDashPattern({3 / 1.5, 2 / 1.5});
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const bool code = std::find(pair.link.codeRects.begin(), pair.link.codeRects.end(), pair.rect) !=
                          pair.link.codeRects.end();
        if (code) {
            painter.drawRect(widgetRect(v.insetBy(-3, -3)));
        } else {
            // View coordinates grow upwards and the painter's grow downwards, hence the
            // subtraction from the height.
            const double y = height() - (v.minY() + underlineHeightShare * v.height());
            painter.drawLine(QPointF(v.minX(), y), QPointF(v.maxX(), y));
        }
    }
    painter.restore();
}

std::optional<EditorCanvasView::HoveredLink> EditorCanvasView::link(Point viewPoint) const {
    if (!session_) return std::nullopt;
    // Each box is widened by 2 at the sides and 3 above and below to make thin text easier to hit.
    // Where widened boxes overlap, the first in the list wins.
    for (const auto& pair : visibleLinkRects())
        if (viewRect(pair.rect).insetBy(-2, -3).contains(viewPoint)) return pair;
    return std::nullopt;
}

void EditorCanvasView::updateLinkHover(Point viewPoint) {
    // While the pointer is on the bubble or within 4 of its edge the hover is kept, or the bubble
    // would vanish as the user reached for it. The bubble's geometry is in widget coordinates, so
    // y is flipped before the test.
    if (hoveredLink_ && linkBubble_ && linkBubble_->isVisible()) {
        const QRectF bubble = QRectF(linkBubble_->geometry()).adjusted(-4, -4, 4, 4);
        if (bubble.contains(QPointF(viewPoint.x, height() - viewPoint.y))) return;
    }
    const auto candidate = link(viewPoint);
    const bool same = (!candidate && !hoveredLink_) ||
                      (candidate && hoveredLink_ && candidate->link == hoveredLink_->link &&
                       candidate->rect == hoveredLink_->rect);
    // An unchanged hover ends here, which spares a repaint and a new bubble layout on every mouse
    // move.
    if (same) return;
    hoveredLink_ = candidate;
    updateLinkBubble();
}

void EditorCanvasView::hideLinkBubble() {
    if (!hoveredLink_) return;
    hoveredLink_.reset();
    updateLinkBubble();
}

void EditorCanvasView::updateLinkBubble() {
    update();
    if (!hoveredLink_ || !session_) {
        if (linkBubble_) linkBubble_->hide();
        return;
    }
    // Made on first use and owned by the canvas as its Qt parent. The lambdas read the canvas
    // callbacks when called, so those may be set later. An unset mayUseLinks permits use and an
    // unset withholdsLinks withholds nothing.
    if (!linkBubble_) {
        linkBubble_ = new EditorLinkBubble(this);
        linkBubble_->mayUse = [this] { return !mayUseLinks || mayUseLinks(); };
        linkBubble_->isWithheld = [this] { return withholdsLinks && withholdsLinks(); };
    }
    linkBubble_->show(hoveredLink_->link);
    const int h = linkBubble_->fittingSize().height();
    const Rect v = viewRect(hoveredLink_->rect);
    const Rect visible = visibleViewRect();
    // Since y grows upwards, this is 8 below the link. With the link from 100 to 120 and a height
    // of 40, y is 52. If the visible area starts at 60, 52 is under 64 and the bubble goes above,
    // at 128.
    double y = v.minY() - 8 - h;
    if (y < visible.minY() + 4) y = v.maxY() + 8;
    // The outer max wins when the visible area is too low for the bubble, so its lower edge stays
    // in view. The x below favours the left edge in the same way.
    y = std::max(visible.minY() + 4, std::min(y, visible.maxY() - 4 - h));
    const double x = std::min(std::max(visible.minX() + 8, visible.maxX() - 8 - EditorLinkBubble::width),
                              std::max(v.minX(), visible.minX() + 8));
    linkBubble_->setGeometry(widgetRect(Rect(x, y, EditorLinkBubble::width, h)).toAlignedRect());
    // The QFrame qualifier is needed because the bubble's own show, which takes a link, hides the
    // inherited one.
    linkBubble_->QFrame::show();
    linkBubble_->raise();
}

} // namespace zentrope

/*
 * Keeps a pool of strip windows and lays them over the guide lines of a snap result, vertical ones
 * first. update() reuses the pool, adding strips when there are too few and hiding the surplus.
 * update() and hide() share a generation counter, so a delayed hide does nothing once either of
 * them has run again.
 */
#include "SearchPickerSnapOverlay.h"

#include "ScreenCoordinates.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace zentrope {

namespace {

// One guide: a halo under a dashed line, dashes of 6 on and 6 off.
class GuideStrip : public QWidget {
public:
    GuideStrip()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool active = false;
    bool vertical = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor accent = palette().color(QPalette::Highlight);
        painter.fillRect(rect(), active ? accent.darker(160) : QColor(60, 60, 60));
        QPen pen(active ? accent : QColor(255, 255, 255, 220), active ? 2 : 1);
        // Dash lengths count in pen widths, so 6 comes to 12 on the active pen of width 2 and to 6
        // on the other.
        pen.setDashPattern({6, 6});
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF from = vertical ? QPointF(width() / 2.0, 0) : QPointF(0, height() / 2.0);
        const QPointF to = vertical ? QPointF(width() / 2.0, height()) : QPointF(width(), height() / 2.0);
        painter.drawLine(from, to);
    }
};

} // namespace

SearchPickerSnapOverlay::SearchPickerSnapOverlay() = default;
SearchPickerSnapOverlay::~SearchPickerSnapOverlay() = default;

void SearchPickerSnapOverlay::update(const Rect& screenFrame, const SearchPickerSnap::Result& snap, QWidget* below) {
    // Makes a pending delayed hide stale, so it cannot take away the strips shown below.
    ++fadeOutGeneration_;
    visible_ = true;
    std::vector<std::pair<Rect, bool>> guides;
    for (const double x : snap.verticalGuides) {
        const bool active = snap.snappedX && std::abs(*snap.snappedX - x) < 0.5;
        // The added half centres the strip on the middle of a point: for x = 720 it spans 718.5 to
        // 722.5.
        guides.push_back({Rect(std::floor(x) - stripWidth / 2.0 + 0.5, screenFrame.minY(), stripWidth, screenFrame.height()), active});
    }
    const std::size_t verticalCount = guides.size();
    for (const double y : snap.horizontalGuides) {
        const bool active = snap.snappedY && std::abs(*snap.snappedY - y) < 0.5;
        guides.push_back({Rect(screenFrame.minX(), std::floor(y) - stripWidth / 2.0 + 0.5, screenFrame.width(), stripWidth), active});
    }
    while (strips_.size() < guides.size()) strips_.push_back(std::make_unique<GuideStrip>());
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        // The pool is filled with GuideStrip objects alone, which is what makes this cast valid.
        auto* strip = static_cast<GuideStrip*>(strips_[i].get());
        if (i >= guides.size()) {
            strip->hide();
            continue;
        }
        strip->vertical = i < verticalCount;
        strip->active = guides[i].second;
        strip->setGeometry(platform::qtRectFromGlobal(guides[i].first).toAlignedRect());
        if (below && below->isVisible()) {
            // Unmanaged, so never focused and above every managed window: the panel's own area
            // is cut out of the strip instead.
            const QRect panel = below->frameGeometry().translated(-strip->geometry().topLeft());
            // The mask uses the strip's own coordinates, so the panel is shifted by the strip's
            // top left: with the strip at x 718, a panel at 520 starts at -198.
            strip->setMask(QRegion(strip->rect()).subtracted(QRegion(panel)));
            strip->show();
            // active and vertical are plain fields, so changing them does not cause a repaint by
            // itself.
            strip->update();
        }
    }
}

void SearchPickerSnapOverlay::hide(bool animated) {
    ++fadeOutGeneration_;
    visible_ = false;
    const auto hideAll = [this] {
        for (auto& strip : strips_) strip->hide();
    };
    if (!animated || strips_.empty()) {
        hideAll();
        return;
    }
    // Without a compositor there is no fading: the guides go after the same short moment, unless
    // a drag resumed meanwhile.
    const int generation = fadeOutGeneration_;
    QWidget* anchor = strips_.front().get();
    // The strip is the timer's context object: it is destroyed along with the overlay, which
    // cancels the call before the lambda could use a dead `this`.
    QTimer::singleShot(120, anchor, [this, generation, hideAll] {
        if (fadeOutGeneration_ == generation) hideAll();
    });
}

} // namespace zentrope

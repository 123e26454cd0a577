/*
 * Lets the person choose the kept part of a clip by dragging two handles along a track. A press
 * picks the nearer handle, moves turn the pointer's x into a time, and setRange() clamps the
 * result and repaints. Each move also reports the handle's time, while OK or Cancel hides the bar
 * and reports the range. Times are in seconds, with 0 ≤ start ≤ end ≤ duration.
 */
#include "RecordingTrimBar.h"

#include "ZentropeLocalisation.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {
constexpr double handleWidth = 10;
constexpr double buttonsWidth = 180;
const QColor keptColour(255, 204, 0);
} // namespace

RecordingTrimBar::RecordingTrimBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addStretch(1);
    cancel_ = new QPushButton(L("Cancel"), this);
    ok_ = new QPushButton(L("OK"), this);
    ok_->setDefault(true);
    layout->addWidget(cancel_);
    layout->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
    setMinimumHeight(40);
    setAccessibleName(L("Trim"));
}

void RecordingTrimBar::begin(double duration, double start, double end) {
    // Must be set before setRange(), which clamps against it.
    duration_ = std::max(0.0, duration);
    setRange(start, end);
    show();
}

void RecordingTrimBar::setRange(double start, double end) {
    // The order matters: end is clamped against the new start, which by then is within the
    // duration, so the lower bound cannot exceed the upper one.
    start_ = std::clamp(start, 0.0, duration_);
    end_ = std::clamp(end, start_, duration_);
    update();
}

// The range is passed on for Cancel too; the receiver decides by the flag whether to use it.
void RecordingTrimBar::finish(bool ok) {
    hide();
    if (onFinish) onFinish(ok, start_, end_);
}

// Room is left for a handle on either side and for the buttons on the right. A bar 560 wide gets a
// track from 18 to 362, 344 wide. The minimum of 10 keeps timeAt() from dividing by zero.
QRectF RecordingTrimBar::track() const {
    return QRectF(8 + handleWidth, 8, std::max(10.0, width() - buttonsWidth - 16 - 2 * handleWidth), height() - 16);
}

// With that track and a clip of 10 s, 5 s lies at 18 + 172 = 190. An empty clip puts both handles
// at the left end.
double RecordingTrimBar::xAt(double time) const {
    const QRectF t = track();
    return duration_ > 0 ? t.left() + t.width() * time / duration_ : t.left();
}

// The inverse of xAt(). A pointer beyond the track gives 0 or the full duration.
double RecordingTrimBar::timeAt(double x) const {
    const QRectF t = track();
    return duration_ * std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
}

void RecordingTrimBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    painter.drawRoundedRect(t, 4, 4);
    const QRectF kept(QPointF(xAt(start_), t.top()), QPointF(xAt(end_), t.bottom()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(keptColour, 3));
    painter.drawRect(kept);
    painter.setPen(Qt::NoPen);
    painter.setBrush(keptColour);
    // The handles sit outside the kept part, so their inner edges mark the exact start and end.
    painter.drawRoundedRect(QRectF(kept.left() - handleWidth, t.top() - 2, handleWidth, t.height() + 4), 3, 3);
    painter.drawRoundedRect(QRectF(kept.right(), t.top() - 2, handleWidth, t.height() + 4), 3, 3);
}

void RecordingTrimBar::mousePressEvent(QMouseEvent* event) {
    const double x = event->position().x();
    // Presses further right belong to the buttons' area and grab nothing.
    if (x > track().right() + handleWidth) return;
    dragging_ = std::abs(x - xAt(start_)) <= std::abs(x - xAt(end_)) ? Handle::start : Handle::end;
    // Treats the press as a first move, so the handle jumps to the pointer without waiting for a
    // drag.
    mouseMoveEvent(event);
}

void RecordingTrimBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ == Handle::none) return;
    const double time = timeAt(event->position().x());
    // Each handle stops at the other instead of pushing it along or crossing it.
    if (dragging_ == Handle::start) setRange(std::min(time, end_), end_);
    else setRange(start_, std::max(time, start_));
    if (onScrub) onScrub(dragging_ == Handle::start ? start_ : end_);
}

void RecordingTrimBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = Handle::none; }

} // namespace zentrope

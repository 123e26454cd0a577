// How large the image is drawn and which part of it shows: the fitted and free zoom modes, the
// canvas frame inside the scroll view, centring, and pinch zoom around the pointer. Geometry is
// in canvas points with y growing upwards; only the scroll bars speak Qt's top-down values.

#include "EditorWindowController.h"

#include "EditorCanvasLayout.h"
#include "EditorCanvasView.h"
#include "EditorFit.h"
#include "EditorZoom.h"
#include "EditorZoomBarView.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// The pinch limits of the viewport.
constexpr double minimumMagnification = 0.25;
// A pinch stays between 25% and 400%. A fitted zoom does not pass through these limits, so a very
// large image can be shown smaller than 25%.
constexpr double maximumMagnification = 4;

// Keeps a scroll position inside the canvas. A canvas of 1200 in a viewport of 800 allows 0 to
// 400; one of 500 allows only 0. The inner max matters, because std::clamp is undefined when its
// upper bound lies below the lower one.
double clampedScroll(double value, double canvas, double viewport) {
    return std::clamp(value, 0.0, std::max(0.0, canvas - viewport));
}

} // namespace

// A zoom of 0.333 on a 400 by 300 image gives "33%  ·  400 × 300": the size is the image's own,
// not the drawn one.
QString EditorWindowController::zoomText(double zoom, Size imageSize) {
    const long long percent = std::llround(zoom * 100);
    return QStringLiteral("%1%  ·  %2 × %3")
        .arg(percent)
        .arg(qlonglong(std::llround(imageSize.width)))
        .arg(qlonglong(std::llround(imageSize.height)));
}

Size EditorWindowController::viewportSize() const {
    // A fitted image never needs scroll bars, so the fit sees the whole area even while bars
    // from a larger zoom are still up.
    const QSize size = fitsToWindow_ ? scrollView_->maximumViewportSize() : scrollView_->viewport()->size();
    return {double(size.width()), double(size.height())};
}

std::optional<double> EditorWindowController::fitZoom() const {
    if (!session_) return std::nullopt;
    return EditorFit::editorZoom(session_->size(), viewportSize());
}

// The mode is set even without a document, so a later fitToWindowIfNeeded fits the one that opens.
void EditorWindowController::fitToWindow() {
    fitsToWindow_ = true;
    if (!session_) return;
    if (const std::optional<double> fitted = fitZoom()) {
        zoom_ = *fitted;
        updateAfterEdit(false);
    }
}

void EditorWindowController::fitToWindowIfNeeded() {
    if (fitsToWindow_) fitToWindow();
}

void EditorWindowController::actualSize() {
    fitsToWindow_ = false;
    zoom_ = 1;
    updateAfterEdit(true);
}

// The canvas covers at least the viewport, which leaves room around a small image. At zoom 2 a 400
// by 300 image needs 800 by 600; in a viewport of 900 by 500 the canvas becomes 900 by 600.
// Rounding up keeps a last partial pixel inside.
void EditorWindowController::updateCanvasFrame() {
    if (!session_) return;
    const Size image = session_->size();
    const Size viewport = viewportSize();
    const int width = int(std::ceil(std::max(image.width * zoom_, viewport.width)));
    const int height = int(std::ceil(std::max(image.height * zoom_, viewport.height)));
    canvasView_->resize(width, height);
    canvasView_->setZoom(zoom_);
    canvasView_->update();
}

// Turns the bar's distance from the top into a distance from the bottom. With a canvas 600 high
// and a viewport 500 high, a bar at 0 gives y = 100 and a bar at 100 gives y = 0.
Point EditorWindowController::scrollOrigin() const {
    const double canvasHeight = canvasView_->height();
    const double top = scrollView_->verticalScrollBar()->value();
    return Point{double(scrollView_->horizontalScrollBar()->value()), canvasHeight - viewportSize().height - top};
}

// The inverse of scrollOrigin. The canvas must have its new size first, because the flip uses its
// height.
void EditorWindowController::setScrollOrigin(Point origin) {
    const double canvasHeight = canvasView_->height();
    scrollView_->horizontalScrollBar()->setValue(int(std::lround(origin.x)));
    scrollView_->verticalScrollBar()->setValue(int(std::lround(canvasHeight - viewportSize().height - origin.y)));
}

void EditorWindowController::centreImageInViewport() {
    if (!session_) return;
    const Size viewport = viewportSize();
    if (viewport.width <= 0 || viewport.height <= 0) return;
    const Rect image = canvasView_->imageRect(*session_);
    const Point target{clampedScroll(image.midX() - viewport.width / 2, canvasView_->width(), viewport.width),
                       clampedScroll(image.midY() - viewport.height / 2, canvasView_->height(), viewport.height)};
    setScrollOrigin(target);
}

// Keeps the image point under the pointer in place. The point is noted in unscaled image units,
// with its offset in the viewport, and the scroll is solved from both after resizing. Image point
// 400 at offset 500, zoomed to 2 with the image starting at 0, gives 800 - 500 = 300.
void EditorWindowController::magnify(double magnification, Point canvasPoint) {
    if (!session_) return;
    const double newZoom = EditorZoom::value(magnification, zoom_, minimumMagnification, maximumMagnification);
    // A pinch against a limit changes nothing, so it does not end the fitted mode either.
    if (newZoom == zoom_) return;
    const Point scroll = scrollOrigin();
    const Point anchor{canvasPoint.x - scroll.x, canvasPoint.y - scroll.y};
    const Rect oldImage = canvasView_->imageRect(*session_);
    const Point imagePoint{(canvasPoint.x - oldImage.minX()) / zoom_, (canvasPoint.y - oldImage.minY()) / zoom_};
    // Set before the frame is updated, since viewportSize measures differently in the free mode.
    fitsToWindow_ = false;
    zoom_ = newZoom;
    updateCanvasFrame();
    const Rect newImage = canvasView_->imageRect(*session_);
    // Measured again, because scroll bars may now take part of the area.
    const Size viewport = viewportSize();
    const Point target{
        clampedScroll(newImage.minX() + imagePoint.x * zoom_ - anchor.x, canvasView_->width(), viewport.width),
        clampedScroll(newImage.minY() + imagePoint.y * zoom_ - anchor.y, canvasView_->height(), viewport.height)};
    setScrollOrigin(target);
    zoomBar_->setZoomText(zoomText(zoom_, session_->size()));
    canvasView_->update();
}

} // namespace zentrope

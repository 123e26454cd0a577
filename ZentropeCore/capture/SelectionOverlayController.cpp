/*
 * Runs a selection from opening its overlays to handing over the result. Each kind of selection
 * stores a completion, puts up its overlays and filters the mouse events of their views; the
 * filters turn presses, drags and releases into an area or a chosen window. Success, Escape,
 * cancelling and a lack of displays all end in complete(), which takes the state apart before it
 * answers. The stored completion doubles as the open flag, so it is set before the first step that
 * can end the selection.
 */
#include "SelectionOverlayController.h"

#include "ScreenGrabber.h"
#include "SelectionCursor.h"
#include "SelectionOverlayView.h"
#include "SelectionOverlayWindow.h"
#include "Screens.h"
#include "WindowSelectionOverlayView.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// The displays that can hold an overlay, in order.
std::vector<platform::ScreenInfo> overlayScreens() {
    std::vector<platform::ScreenInfo> screens = platform::Screens::current().screens();
    std::erase_if(screens, [](const platform::ScreenInfo& screen) { return screen.frame.isEmpty(); });
    return screens;
}

// Qt sends a double click event in place of the second press of a quick pair, so both types count
// as a press.
bool isLeftPress(const QMouseEvent* event) {
    return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
           event->button() == Qt::LeftButton;
}

void dispose(SelectionOverlayWindow* window) {
    // Windows are held in QPointers, so one that was destroyed in the meantime arrives here as
    // null.
    if (!window) return;
    window->orderOut();
    // Never deleted at once: the selection may end inside one of the window's own events.
    window->deleteLater();
}

} // namespace

SelectionOverlayController::SelectionOverlayController(QObject* parent)
    : SelectionOverlayController(platform::ScreenGrabber::shared(), parent) {}

SelectionOverlayController::SelectionOverlayController(std::shared_ptr<platform::ScreenGrabber> grabber, QObject* parent)
    : QObject(parent), grabber_(std::move(grabber)) {}

std::vector<QImage> SelectionOverlayController::stills(const std::vector<QRect>& pixelFrames) const {
    if (!grabber_ || pixelFrames.empty() || grabber_->translucentWindowsShow()) return {};
    auto images = grabber_->grab(pixelFrames);
    // All or nothing: the area overlays match stills to displays by index, so a list of another
    // length is dropped and the overlays go without a backdrop.
    if (!images || images->size() != pixelFrames.size()) return {};
    return std::move(*images);
}

SelectionOverlayController::~SelectionOverlayController() {
    // With the completion gone isOpen() is false, so nothing that happens while the windows are
    // hidden can report a result.
    completion_ = nullptr;
    removeMouseMonitors();
    for (const auto& window : overlayWindows_) dispose(window);
    dispose(window_);
}

std::vector<Rect> SelectionOverlayController::overlayFrames(const std::vector<Rect>& frames) {
    std::vector<Rect> kept;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(kept), [](const Rect& r) { return !r.isEmpty(); });
    return kept;
}

std::vector<SelectionOverlayWindow*> SelectionOverlayController::overlayWindows() const {
    std::vector<SelectionOverlayWindow*> windows;
    for (const auto& window : overlayWindows_) windows.push_back(window);
    return windows;
}

std::vector<SelectionOverlayView*> SelectionOverlayController::areaViews() const {
    std::vector<SelectionOverlayView*> views;
    for (const auto& view : areaViews_) views.push_back(view);
    return views;
}

std::function<void()> SelectionOverlayController::cancelling() {
    // The callback is stored in views and windows, which live on until their deferred deletion and
    // so can outlast the controller; the QPointer turns a late call into nothing. An empty result
    // has the kind cancelled.
    return [controller = QPointer(this)] {
        if (controller) controller->complete({});
    };
}

void SelectionOverlayController::begin(std::vector<WindowSelection> windows, AreaCompletion completion) {
    beginArea(std::move(windows), std::move(completion));
}

void SelectionOverlayController::beginArea(std::vector<WindowSelection> windows, AreaCompletion completion) {
    // This has to come before any new state is set, because complete() resets the members shared
    // by both selections. The earlier caller gets its answer before the new overlays appear.
    if (isOpen()) complete({});
    clickableWindows_ = std::move(windows);
    // The wrapper is non-empty even when the caller passed no function, so isOpen() holds for such
    // a selection too. It also reduces the result to the part an area caller receives.
    completion_ = [completion = std::move(completion)](SelectionResult result) {
        if (completion) completion(result.kind == SelectionResult::Kind::area ? result.area : std::nullopt);
    };
    areaStartPoint_.reset();
    areaSelection_ = Rect::zero();

    const std::vector<platform::ScreenInfo> screens = overlayScreens();
    // The completion is already stored, so the caller hears of the missing displays before this
    // method returns.
    if (screens.empty()) return complete({});
    std::vector<QRect> pixelFrames;
    for (const platform::ScreenInfo& screen : screens) {
        pixelFrames.push_back(screen.pixelFrame);
        overlayPixels_ += screen.pixelFrame;
    }
    // Taken before an overlay of this selection exists, so none can appear in its own backdrop.
    // The list is either empty or has one still per display, in the same order.
    const std::vector<QImage> backdrops = stills(pixelFrames);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Rect& frame = screens[i].frame;
        auto* view = new SelectionOverlayView;
        view->setScreenFrame(frame);
        if (i < backdrops.size()) view->setBackdrop(backdrops[i]);
        view->onCancel = cancelling();
        auto* window = new SelectionOverlayWindow(frame, view);
        window->setPointerCursor(QCursor(Qt::CrossCursor));
        window->onEscape = cancelling();
        // Both lists grow together: updateAreaSelection() uses one index to find a view and the
        // window around it.
        overlayWindows_.emplace_back(window);
        areaViews_.emplace_back(view);
    }
    installAreaMouseMonitors();

    for (const auto& window : overlayWindows_) window->orderFront();
    const std::optional<Point> pointer = platform::Screens::current().pointerLocation();
    auto key = std::find_if(overlayWindows_.begin(), overlayWindows_.end(),
                            [&](const auto& window) { return pointer && window->frame().contains(*pointer); });
    // With an unknown pointer position, or a pointer outside every overlay, the first display's
    // overlay takes the keys. There is at least one, since an empty display list has returned
    // above.
    if (key == overlayWindows_.end()) key = overlayWindows_.begin();
    (*key)->makeKeyAndOrderFront();
    // The dimming shows at once rather than at the next paint.
    for (const auto& view : areaViews_) view->repaint();
}

void SelectionOverlayController::beginWindowSelection(std::vector<WindowSelection> windows,
                                                      WindowCompletion completion) {
    if (windows.empty()) {
        // An open selection is ended even though no new one starts, and its completion runs before
        // the one passed here.
        if (isOpen()) complete({});
        if (completion) completion(std::nullopt);
        return;
    }
    auto* view = new WindowSelectionOverlayView(std::move(windows));
    view->onCancel = cancelling();
    view->onSelection = [controller = QPointer(this)](const WindowSelection& window) {
        if (controller) controller->complete({SelectionResult::Kind::window, std::nullopt, window});
    };
    begin(view, [completion = std::move(completion)](SelectionResult result) {
        if (completion) completion(result.kind == SelectionResult::Kind::window ? result.window : std::nullopt);
    });
    // begin() deletes the view when there is no display, so the pointer may be used here only
    // while the selection it belongs to is open.
    if (isOpen()) installWindowSelectionMonitors(view);
}

void SelectionOverlayController::begin(WindowSelectionOverlayView* view,
                                       std::function<void(SelectionResult)> completion) {
    if (isOpen()) complete({});
    completion_ = std::move(completion);
    const std::vector<platform::ScreenInfo> screens = platform::Screens::current().screens();
    if (screens.empty()) {
        // No window has been given the view yet, so it has to be deleted here.
        delete view;
        return complete({});
    }
    // One overlay spans the bounding rectangle of all displays, gaps included: 800 by 600 at (0,
    // 0) and 600 by 400 at (800, 100) unite to 1400 by 600. overlayPixels_ stays empty, as
    // complete() passes it on only for an area.
    Rect all = Rect::null();
    QRect allPixels;
    for (const platform::ScreenInfo& screen : screens) {
        all = all.united(screen.frame);
        allPixels |= screen.pixelFrame;
    }
    if (const std::vector<QImage> backdrop = stills({allPixels}); !backdrop.empty()) view->setBackdrop(backdrop.front());

    view->setScreenFrame(all);
    window_ = new SelectionOverlayWindow(all, view);
    window_->setPointerCursor(SelectionCursor::camera());
    window_->onEscape = cancelling();
    window_->makeKeyAndOrderFront();
    view->repaint();
}

void SelectionOverlayController::cancel() {
    if (isOpen()) complete({});
}

// The single way a selection ends with an answer. All state is moved into locals or reset before a
// callback runs, so the completion can start another selection on this controller or release it;
// no member may be touched after the completion is called.
void SelectionOverlayController::complete(SelectionResult result) {
    auto completion = std::move(completion_);
    completion_ = nullptr;
    removeMouseMonitors();
    // The lambda owns its own list of the windows, so it can still hide them when the grabber runs
    // it after the members were cleared.
    const auto closing = [windows = std::exchange(overlayWindows_, {}), window = std::exchange(window_, nullptr)] {
        for (const auto& overlay : windows) dispose(overlay);
        dispose(window);
    };
    areaViews_.clear();
    areaStartPoint_.reset();
    areaSelection_ = Rect::zero();
    const QRegion covered = std::exchange(overlayPixels_, {});

    // This also covers the frame of a clicked window, which handleAreaMouse() passes on
    // unmeasured: a frame 1 wide and 300 high ends as no area.
    if (result.kind == SelectionResult::Kind::area && result.area &&
        !(result.area->width() >= 2 && result.area->height() >= 2))
        result.area.reset();
    // Without an area or a grabber there is no redraw to wait for, so the completion is called
    // before this method returns.
    if (!result.area || !grabber_) {
        closing();
        if (completion) completion(std::move(result));
        return;
    }
    // The area is grabbed next: the windows under the overlays have to draw what the overlays
    // showed over them first, or the grab takes the overlays' last look as theirs.
    // The completion is the owner's, not this controller's: it is called even when the owner has
    // let the controller go meanwhile, or the capture it waits for would never end.
    grabber_->closeWindows(covered, closing, [completion = std::move(completion), result] {
        if (completion) completion(result);
    });
}

void SelectionOverlayController::monitor(QWidget* widget) {
    widget->installEventFilter(this);
    mouseMonitors_.emplace_back(widget);
}

void SelectionOverlayController::installAreaMouseMonitors() {
    // Pointer moves without a button are watched only when a hovered window can be picked.
    tracksHover_ = !clickableWindows_.empty();
    for (const auto& view : areaViews_) {
        // Qt reports moves while a button is held even without tracking, so dragging works either
        // way.
        view->setMouseTracking(tracksHover_);
        monitor(view);
    }
}

void SelectionOverlayController::installWindowSelectionMonitors(WindowSelectionOverlayView* view) {
    monitor(view);
}

void SelectionOverlayController::removeMouseMonitors() {
    for (const auto& widget : mouseMonitors_)
        if (widget) widget->removeEventFilter(this);
    mouseMonitors_.clear();
    tracksHover_ = false;
}

bool SelectionOverlayController::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse events get past this switch, which is what makes the casts to QMouseEvent in the
    // two filters valid.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    if (!isOpen()) return false;
    // A completion may release this controller, so each filter does its work last.
    if (!overlayWindows_.empty()) return filterAreaMouse(watched, event);
    if (window_) return filterWindowMouse(watched, event);
    return false;
}

bool SelectionOverlayController::filterAreaMouse(QObject* watched, QEvent* event) {
    auto* view = dynamic_cast<SelectionOverlayView*>(watched);
    if (!view) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // During a drag the pressed view keeps receiving the pointer, so the position can lie outside
    // it; the global point then falls on another display.
    const Point location = view->globalPoint(mouse->position());
    if (isLeftPress(mouse)) {
        handleAreaMouse(MouseAction::down, location);
        return true;
    }
    if (mouse->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        handleAreaMouse(MouseAction::up, location);
        return true;
    }
    // A move event names no button of its own, so the held ones are read from buttons().
    if (mouse->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        handleAreaMouse(MouseAction::dragged, location);
        return true;
    }
    // A hover move is used but not consumed, so the view still receives it.
    if (mouse->type() == QEvent::MouseMove && tracksHover_) handleAreaMouse(MouseAction::moved, location);
    return false;
}

bool SelectionOverlayController::filterWindowMouse(QObject* watched, QEvent* event) {
    auto* view = dynamic_cast<WindowSelectionOverlayView*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!view || !isLeftPress(mouse)) return false;
    // The highlight is worked out again at the press itself, since the pointer may not have moved
    // since the overlay opened.
    view->updateHighlightedWindow(view->globalPoint(mouse->position()));
    const bool highlighted = view->highlightedWindow().has_value();
    // A press on nothing goes on to the view, whose release then cancels.
    if (highlighted) view->reportHighlightedWindow();
    return highlighted;
}

void SelectionOverlayController::handleAreaMouse(MouseAction action, const Point& location) {
    switch (action) {
    case MouseAction::down:
        areaStartPoint_ = location;
        updateAreaSelection(location);
        return;
    case MouseAction::dragged:
        updateAreaSelection(location);
        return;
    case MouseAction::moved:
        updateHover(location);
        return;
    case MouseAction::up:
        break;
    }
    // A release whose press came before the overlays opened has no start point and is ignored.
    if (!areaStartPoint_) return;
    updateAreaSelection(location);
    // Copied because complete() clears areaSelection_.
    const Rect selection = areaSelection_;
    areaStartPoint_.reset();
    // Both sides have to be under 4 for a click, so 3 by 10 stays a drag. The window is looked up
    // at the point of release; a 3 by 3 drag that finds none falls through and is returned as an
    // area.
    if (selection.width() < 4 && selection.height() < 4) {
        if (const auto clicked = WindowSelection::frontmost(location, clickableWindows_))
            return complete({SelectionResult::Kind::area, clicked->frame, std::nullopt});
    }
    if (selection.width() >= 2 && selection.height() >= 2)
        return complete({SelectionResult::Kind::area, selection, std::nullopt});
    // What is left is too thin, such as 1 by 50, or a click on no window; it ends the selection
    // instead of letting the person try again.
    complete({});
}

void SelectionOverlayController::updateAreaSelection(const Point& p) {
    if (!areaStartPoint_) return;
    const Point s = *areaStartPoint_;
    // The origin is the smaller of each coordinate, so a drag in any direction gives positive
    // sides: from (110, 70) to (10, 20) it is (10, 20) with 100 by 50.
    areaSelection_ = Rect(std::min(p.x, s.x), std::min(p.y, s.y), std::abs(p.x - s.x), std::abs(p.y - s.y));
    for (std::size_t i = 0; i < areaViews_.size(); ++i) {
        SelectionOverlayView* view = areaViews_[i];
        if (!view) continue;
        // The readout shows only on the display under the pointer; the selection on every
        // display it crosses, each clipped to its own overlay.
        view->setShowsGeometryReadout(overlayWindows_[i] && overlayWindows_[i]->frame().contains(p));
        view->setSelection(view->convertFromScreen(areaSelection_));
        view->setCursorPoint(view->convertFromScreen(p));
        view->update();
    }
}

void SelectionOverlayController::updateHover(const Point& location) {
    const auto hovered = WindowSelection::frontmost(location, clickableWindows_);
    const std::optional<Rect> frame = hovered ? std::optional(hovered->frame) : std::nullopt;
    for (const auto& view : areaViews_) {
        // Each view gets the same global frame, but one that already has it is skipped, so moving
        // about inside one window causes no repaints.
        if (!view || view->hoverWindowFrame() == frame) continue;
        view->setHoverWindowFrame(frame);
        view->update();
    }
}

} // namespace zentrope

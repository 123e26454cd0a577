/*
 * Keeps a small always-on-top window in view while a capture scrolls other content, and turns its
 * button or the Esc key into a call of onStop. The call order is show(), then
 * setCaptureInteractionVisible(false) and (true) around scroll steps, then close(). Both showing
 * paths go through placeClear(), which gathers the pointer, screen and windows, and leaves the
 * choice of position to placement(), a function of its arguments alone. Esc comes in through two
 * monitors split by whether this application is active. The panel never closes itself on a stop:
 * that is left to the callback.
 */
#include "ScrollingCaptureProgressPanel.h"

#include "GlobalKeyMonitor.h"
#include "MacKeys.h"
#include "Screens.h"
#include "WindowList.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace zentrope {

namespace {

// A Mac key code, so it goes through MacKeys::xKeycode before it is compared with what the global
// monitor reports; the tests press 9 for it.
constexpr std::uint32_t escapeKeyCode = 53;
// Room between the panel and the screen's edges, and around the pointer.
constexpr int edgeMargin = 24;
constexpr int pointerMargin = 16;
// A window manager slower than this to take the panel's frame away is not waited for.
constexpr std::chrono::seconds offScreenTimeout{1};

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // Shared area in pixels, widened before the product so that large rectangles cannot overflow
    // an int. A 330 by 124 panel wholly inside a window gives 40920.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Installed on the application object, so it sees a key press before the widget it is meant for.
// The guarded pointer matters because the monitor can outlive the panel by one turn of the event
// loop.
class LocalEscapeMonitor final : public QObject {
public:
    explicit LocalEscapeMonitor(QPointer<ScrollingCaptureProgressPanel> panel) : panel_(std::move(panel)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        if (panel_ && panel_->onStop) panel_->onStop();
        // Returning true ends the event here, even when no callback is set.
        return true;
    }

private:
    QPointer<ScrollingCaptureProgressPanel> panel_;
};

// The label has no parent yet; adding it to the window's layout gives it its owner.
QLabel* label(const QString& text, int pointSize, QFont::Weight weight) {
    auto* result = new QLabel(text);
    QFont font = result->font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    result->setFont(font);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

} // namespace

ScrollingCaptureProgressPanel::ScrollingCaptureProgressPanel() : window_(std::make_unique<QWidget>()) {
    // The focus flag here and WA_ShowWithoutActivating below work together to leave the keyboard
    // with the application being captured.
    window_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(L("Scrolling capture"));
    window_->setFixedSize(width, height);

    QLabel* title = label(L("Capturing scrolling content…"), 13, QFont::Medium);
    title->setAccessibleName(L("Capturing scrolling content"));
    QLabel* hint = label(L("Press Esc or Stop to cancel"), 11, QFont::Normal);
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* button = new QPushButton(L("Stop"));
    button->setAccessibleName(L("Stop scrolling capture"));
    button->setShortcut(QKeySequence(Qt::Key_Escape));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, &ScrollingCaptureProgressPanel::stop);

    auto* stack = new QVBoxLayout(window_.get());
    stack->setContentsMargins(16, 0, 16, 0);
    stack->setSpacing(7);
    stack->addStretch();
    stack->addWidget(title);
    stack->addWidget(hint);
    stack->addWidget(button, 0, Qt::AlignHCenter);
    stack->addStretch();
}

// Covers a panel destroyed without close(): the event filter must not stay on the application.
ScrollingCaptureProgressPanel::~ScrollingCaptureProgressPanel() { removeKeyMonitors(); }

void ScrollingCaptureProgressPanel::show() {
    // Calling show() again is allowed, since installing first removes the monitors of the earlier
    // call.
    installKeyMonitors();
    placeClear();
    window_->show();
    window_->raise();
}

void ScrollingCaptureProgressPanel::setCaptureInteractionVisible(bool visible) {
    if (visible) {
        // The capture put the pointer over the view it scrolls.
        placeClear();
        window_->show();
        window_->raise();
        return;
    }
    window_->hide();
    // The wheel events that follow go out on another connection: until the server has taken the
    // panel and its frame away, they could land on it.
    if (window_->windowHandle())
        platform::Windows::current().waitUntilOffScreen(window_->windowHandle(), offScreenTimeout);
}

QPoint ScrollingCaptureProgressPanel::placement(const QRect& area, QSize size, QPoint pointer,
                                                const std::vector<QRect>& avoid, std::optional<QPoint> current) {
    const QRect inside = area.adjusted(edgeMargin, edgeMargin, -edgeMargin, -edgeMargin);
    const int left = inside.left();
    // QRect::right() is the last column inside, hence the + 1. On a 1920 wide area inside spans 24
    // to 1895, so a 330 wide panel goes at 1896 - 330 = 1566 at most. The max keeps an area
    // narrower than the panel from pushing it past the left margin.
    const int right = std::max(left, inside.right() + 1 - size.width());
    const int centreX = std::max(left, inside.center().x() - size.width() / 2);
    const int top = inside.top();
    const int bottom = std::max(top, inside.bottom() + 1 - size.height());
    const int centreY = std::max(top, inside.center().y() - size.height() / 2);
    std::vector<QPoint> places;
    // Tried first, so it wins every tie and the panel does not jump about between steps.
    if (current) places.push_back(*current);
    for (const QPoint place : {QPoint(centreX, bottom), QPoint(centreX, top), QPoint(right, bottom), QPoint(left, bottom),
                               QPoint(right, top), QPoint(left, top), QPoint(right, centreY), QPoint(left, centreY)})
        places.push_back(place);
    std::optional<QPoint> best;
    qint64 bestCovered = 0;
    for (const QPoint place : places) {
        const QRect rect(place, size);
        // The pointer rules a place out altogether, whereas covered windows only count against it.
        // With a panel 124 high at y 400, the grown rectangle ends at row 539, so a pointer at row
        // 540 is just clear.
        if (rect.adjusted(-pointerMargin, -pointerMargin, pointerMargin, pointerMargin).contains(pointer)) continue;
        qint64 covered = 0;
        // Where windows overlap each other, the shared part counts once for each of them.
        for (const QRect& window : avoid) covered += overlap(rect, window);
        // Strictly less, so among equal places the earlier in the list stays: bottom centre before
        // top centre, edges' middles last.
        if (!best || covered < bestCovered) {
            best = place;
            bestCovered = covered;
        }
    }
    // Reached when the pointer rules out every place, as on a very small area; the panel then
    // takes the vertical end away from the pointer's half.
    return best.value_or(QPoint(centreX, pointer.y() < inside.center().y() ? bottom : top));
}

void ScrollingCaptureProgressPanel::placeClear() {
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The window under the pointer takes the wheel, and the frontmost other window holds the
    // view a capture finds through the accessibility interface.
    std::vector<QRect> avoid;
    // Window frames come in device pixels while the pointer and the panel use Qt's logical ones:
    // at a ratio of 2, a frame 1200 pixels wide counts as 600.
    const double ratio = std::max(1.0, screen->devicePixelRatio());
    // Without a window list, avoid stays empty and only the pointer decides.
    if (const auto windows = platform::WindowList::shared()->windows(platform::Screens::current().screens())) {
        bool frontmostSeen = false;
        bool underPointerSeen = false;
        for (const platform::WindowInfo& window : *windows) {
            if (!window.isOnScreen || window.isOwn || window.layer != 0) continue;
            const QRect frame(QPoint(int(window.pixelFrame.x() / ratio), int(window.pixelFrame.y() / ratio)),
                              QSize(int(window.pixelFrame.width() / ratio), int(window.pixelFrame.height() / ratio)));
            const bool underPointer = !underPointerSeen && frame.contains(pointer);
            // Relies on the list running front to back. The first eligible window is taken, and
            // the first one holding the pointer; when they are the same window it is added once.
            if (!frontmostSeen || underPointer) avoid.push_back(frame);
            frontmostSeen = true;
            underPointerSeen = underPointerSeen || underPointer;
            // Windows behind the one under the pointer are of no interest, so the search ends
            // there.
            if (underPointerSeen) break;
        }
    }
    // The frame's size once the window manager framed the panel; before, a title bar's worth more.
    const QSize size = placed_ ? window_->frameGeometry().size() : QSize(width, height + 32);
    const QPoint place = placement(screen->availableGeometry(), size, pointer, avoid, placed_);
    // An empty placed_ equals no point, so the first call always moves the window. QWidget::move
    // places the frame's corner, which is why the size above includes the frame.
    if (place != placed_) window_->move(place);
    placed_ = place;
}

void ScrollingCaptureProgressPanel::close() {
    removeKeyMonitors();
    window_->close();
}

void ScrollingCaptureProgressPanel::stop() {
    if (onStop) onStop();
}

void ScrollingCaptureProgressPanel::installKeyMonitors() {
    removeKeyMonitors();
    QPointer<ScrollingCaptureProgressPanel> panel(this);
    localKeyMonitor_ = std::make_unique<LocalEscapeMonitor>(panel);
    // The application holds only a plain pointer to the filter, so removeKeyMonitors() takes it
    // off before giving it up for deletion.
    QCoreApplication::instance()->installEventFilter(localKeyMonitor_.get());

    globalKeyMonitor_ = platform::GlobalKeyMonitor::make();
    const auto escape = platform::MacKeys::xKeycode(escapeKeyCode);
    // Captures the guarded pointer rather than this, because the monitor is deleted a turn later
    // than it is stopped and the panel may be gone by then.
    globalKeyMonitor_->start([panel, escape](std::uint32_t keycode) {
        // Keys sent to this application are the local monitor's.
        if (keycode != escape || QGuiApplication::applicationState() == Qt::ApplicationActive) return;
        if (panel && panel->onStop) panel->onStop();
    });
}

void ScrollingCaptureProgressPanel::removeKeyMonitors() {
    // Esc itself may close the panel from inside a monitor, so the monitors go at the next turn.
    if (localKeyMonitor_) {
        QCoreApplication::instance()->removeEventFilter(localKeyMonitor_.get());
        // Ownership passes to the event loop, leaving the member empty, so a second removal or a
        // new install in the same turn finds nothing to undo.
        localKeyMonitor_.release()->deleteLater();
    }
    if (globalKeyMonitor_) {
        // Stopped at once, although the deletion is queued, so the old monitor is no longer
        // running when a new one starts.
        globalKeyMonitor_->stop();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [monitor = globalKeyMonitor_.release()] { delete monitor; }, Qt::QueuedConnection);
    }
}

} // namespace zentrope

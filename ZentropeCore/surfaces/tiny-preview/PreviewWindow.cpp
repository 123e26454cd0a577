/*
 * Wraps one content view in a top-level window, keeps its outline rounded and sorts its key
 * presses. Keys are tried in a fixed order in performKey(): workflow keys, then a check whether
 * the focused widget takes the keyboard, then Esc, then the content's own keys. Moves and closing
 * are passed on through callbacks, and those left unset are skipped.
 */
#include "PreviewWindow.h"

#include "PreviewFrameView.h"
#include "Windows.h"
#include "WorkflowShortcut.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace zentrope {

PreviewWindow::PreviewWindow(PreviewFrameView* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(L("Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setFocusProxy(content_);
    resize(PreviewFrameView::preferredContentSize(std::nullopt));
    // Creates the native window; without it windowHandle() would still be null below.
    winId();
    platform::Windows& windows = platform::Windows::current();
    windows.makeFloating(windowHandle());
    connect(&windows, &platform::Windows::compositingChanged, this, [this] { updateShape(); });
    updateShape();
}

void PreviewWindow::copy() {
    if (onCopyCommand) onCopyCommand();
}

void PreviewWindow::copyAsPDF() {
    if (onCopyAsPDFCommand) onCopyAsPDFCommand();
}

void PreviewWindow::updateShape() {
    // Without a compositing manager the transparent corners would show black.
    if (platform::Windows::current().compositingManagerRuns()) {
        // A mask has hard edges and would spoil the smooth corners that translucency allows.
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), PreviewFrameView::cornerRadius, PreviewFrameView::cornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool PreviewWindow::performKey(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    // Tried before the check on the focused widget, so that check does not hold workflow keys back
    // here.
    if (WorkflowShortcuts::perform(event, onRunDefaultWorkflow, onChooseWorkflow)) return true;
    if (WorkflowShortcuts::keyboardIsTaken(QApplication::focusWidget())) return false;
    // Esc with a modifier does not close; it goes on to the content.
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return content_->performKeyEquivalent(event);
}

void PreviewWindow::takeKeyboard() {
    // A hidden preview is neither raised nor given the keyboard.
    if (!isVisible()) return;
    raise();
    activateWindow();
    platform::Windows::current().activate(windowHandle());
    content_->setFocus(Qt::ActiveWindowFocusReason);
}

// The Return rule comes before any widget of the window sees the key.
bool PreviewWindow::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        WorkflowShortcuts::perform(*static_cast<QKeyEvent*>(event), onRunDefaultWorkflow, onChooseWorkflow))
        return true;
    return QWidget::event(event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (performKey(*event)) return;
    QWidget::keyPressEvent(event);
}

void PreviewWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Placing the window before it is shown is not reported as a move.
    if (isVisible() && onMoved) onMoved();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask is cut for one size, so a new size needs a new one.
    updateShape();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, as when minimising, and do not count as
    // closing.
    if (!event->spontaneous() && onClosed) onClosed();
}

} // namespace zentrope

/*
 * Input reaches the window's native QWindow first, where an event filter looks at keys and mouse
 * events before a child widget gets them: returning true ends the event there, returning false
 * lets Qt dispatch it as usual. Keys and mouse events go to separate methods, and the mouse side
 * remembers only where a press on the empty toolbar strip began. What is taken, along with edit
 * commands, moves, resizes and closing, goes out through callbacks, each tested before the call,
 * so the window also runs with none set.
 */
#include "EditorWindow.h"

#include "EditorCanvasView.h"
#include "EditorColourWell.h"
#include "EditorContentView.h"
#include "WorkflowPickerList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace zentrope {

namespace {

// The keypad flag is left out on purpose of comparison: keypad Enter arrives with it set, yet
// still equals NoModifier after masking.
constexpr Qt::KeyboardModifiers examinedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent, Qt::Window), contentView_(new EditorContentView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentView_);
    // windowHandle() is null until the native window exists, so it is created here, before the
    // first show, to have something to filter.
    create();
    windowHandle()->installEventFilter(this);
}

// With no focused widget the casts yield null and the answer is false.
bool EditorWindow::textObjectHasFocus() {
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

void EditorWindow::cut() { if (onEditCommand) onEditCommand("cut"); }
void EditorWindow::copy() { if (onEditCommand) onEditCommand("copy"); }
void EditorWindow::paste() { if (onEditCommand) onEditCommand("paste"); }
void EditorWindow::duplicate() { if (onEditCommand) onEditCommand("duplicate"); }
void EditorWindow::copyAsPDF() { if (onEditCommand) onEditCommand("copyAsPDF"); }

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return filterMouse(event);
    default:
        return false;
    }
}

bool EditorWindow::filterKey(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // The canvas has first refusal, so an Escape or Return that it uses for a crop neither closes
    // the window nor starts a workflow.
    if (auto* canvas = qobject_cast<EditorCanvasView*>(focus); canvas && canvas->handleCropKey(event)) return true;

    const Qt::KeyboardModifiers modifiers = event->modifiers() & examinedModifiers;
    const bool textFocused = textObjectHasFocus();
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && !textFocused) {
        // With no callback, or one that returns false, Escape closes the window.
        if (!(onEscape && onEscape())) close();
        return true;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat is excluded so that holding Return starts one workflow, not a series, and the
    // picker list keeps Return for its own rows.
    if (isReturn && !event->isAutoRepeat() && !textFocused && !dynamic_cast<WorkflowPickerList*>(focus)) {
        const std::function<void()>* chosen = nullptr;
        if (modifiers == Qt::NoModifier) chosen = &onRunDefaultWorkflow;
        else if (modifiers == Qt::ControlModifier) chosen = &onChooseWorkflow;
        if (chosen && *chosen) {
            (*chosen)();
            return true;
        }
    }
    // The unmasked modifiers are tested for Ctrl alone, so Ctrl+Shift+F finds as well.
    if (event->modifiers() & Qt::ControlModifier) {
        const std::function<void()>* command = nullptr;
        if (event->key() == Qt::Key_Z) command = &onUndoCommand;
        else if (event->key() == Qt::Key_Y) command = &onRedoCommand;
        else if (event->key() == Qt::Key_F) command = &onFindCommand;
        if (command) {
            // The key is consumed even when no callback is set.
            if (*command) (*command)();
            return true;
        }
    }
    return false;
}

bool EditorWindow::isOnEmptyStrip(QPointF windowPosition) const {
    const QPoint point = contentView_->mapFrom(this, windowPosition.toPoint());
    if (point.y() > editorToolbarHeight || !contentView_->rect().contains(point)) return false;
    // childAt gives null where no child lies; null fails the casts below and counts as empty
    // strip.
    QWidget* hit = contentView_->childAt(point);
    if (dynamic_cast<EditorColourWell*>(hit)) return true;
    return !(qobject_cast<QAbstractButton*>(hit) || qobject_cast<EditorCanvasView*>(hit) ||
             qobject_cast<QLineEdit*>(hit) || qobject_cast<QLabel*>(hit));
}

bool EditorWindow::filterMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Forgetting the press keeps a small movement after the double-click from dragging the
        // window that was just maximised or restored.
        stripPressPosition_.reset();
        if (mouse->button() != Qt::LeftButton || !isOnEmptyStrip(mouse->position())) return false;
        toggleMaximised();
        return true;
    case QEvent::MouseButtonPress:
        stripPressPosition_.reset();
        if (mouse->button() == Qt::LeftButton && isOnEmptyStrip(mouse->position()))
            stripPressPosition_ = mouse->position();
        // A press is only remembered, not taken, so the widget under it still receives it.
        return false;
    // The distance is horizontal plus vertical: 3 across and 1 down starts the move, 2 and 1 does
    // not.
    case QEvent::MouseMove:
        // A drag on the empty strip moves the window, as a title bar does.
        if (stripPressPosition_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position() - *stripPressPosition_).manhattanLength() >= 4) {
            // From here the window system carries the drag, so the press is cleared to start the
            // move once only.
            stripPressPosition_.reset();
            windowHandle()->startSystemMove();
            return true;
        }
        return false;
    default:
        stripPressPosition_.reset();
        return false;
    }
}

void EditorWindow::toggleMaximised() {
    if (isMaximized()) showNormal();
    else showMaximized();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Closing an already hidden window does not report again.
    if (isVisible() && onWillClose) onWillClose();
    QWidget::closeEvent(event);
}

void EditorWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMoved) onMoved();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResized) onResized();
}

} // namespace zentrope

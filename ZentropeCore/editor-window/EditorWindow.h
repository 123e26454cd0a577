#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace zentrope {

class EditorCanvasView;
class EditorContentView;

// The editor's one window. Before Qt dispatches a key or mouse event of the window, it takes a
// few: the canvas's crop keys, Escape, Return and keypad Enter, Ctrl+Z, Ctrl+Y and Ctrl+F, and
// a double-click on an empty part of the toolbar strip (which maximises or restores the window;
// a drag there moves it). It reports what it took through its callbacks and knows nothing of
// documents or workflows. Closing only hides it; the owner keeps it for the next visit.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);

    EditorContentView* contentView() const { return contentView_; }

    std::function<void()> onUndoCommand;
    std::function<void()> onRedoCommand;
    std::function<void()> onFindCommand;
    std::function<void()> onRunDefaultWorkflow;
    std::function<void()> onChooseWorkflow;
    // True when the press was handled; otherwise the window closes.
    std::function<bool()> onEscape;

    // Told when the window is about to close, moved, resized, and for each Edit command the
    // application's menu sends (cut, copy, paste, duplicate, copyAsPDF).
    std::function<void()> onWillClose;
    std::function<void()> onMoved;
    std::function<void()> onResized;
    std::function<void(const char*)> onEditCommand;

    // Whether the focused widget is a text object (a line edit or text edit).
    static bool textObjectHasFocus();

public slots:
    void cut();
    void copy();
    void paste();
    void duplicate();
    void copyAsPDF();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool filterKey(QKeyEvent* event);
    bool filterMouse(QEvent* event);
    // The widget under a window position inside the toolbar strip that moves and maximises the
    // window, or none when the position is outside the strip or on a control.
    bool isOnEmptyStrip(QPointF windowPosition) const;
    void toggleMaximised();

    EditorContentView* contentView_;
    std::optional<QPointF> stripPressPosition_;
};

} // namespace zentrope

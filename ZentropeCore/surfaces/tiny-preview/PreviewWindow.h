#pragma once

#include <QWidget>

#include <functional>

namespace zentrope {

class PreviewFrameView;

// The Tiny Preview's window: frameless, above other windows on every desktop, out of the
// taskbar, taking the keyboard. Translucent with anti-aliased corners under a compositing
// manager, cut to its rounded shape without one. Return runs the default workflow, Ctrl+Return
// chooses one, Esc closes; the footer's keys act unless the picker is open. The main menu's
// Copy and Copy as PDF reach it through copy() and copyAsPDF().
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(PreviewFrameView* content);

    PreviewFrameView* content() const { return content_; }

    std::function<void()> onRunDefaultWorkflow;
    std::function<void()> onChooseWorkflow;
    std::function<void()> onCopyCommand;
    std::function<void()> onCopyAsPDFCommand;
    std::function<void()> onMoved;
    std::function<void()> onClosed;

    Q_INVOKABLE void copy();
    Q_INVOKABLE void copyAsPDF();

    // The preview's own keys (Return and Ctrl+Return, Esc, the footer's Ctrl keys), whichever
    // of its views has the focus; false for any other key or while a text field takes the keys.
    bool performKey(const QKeyEvent& event);
    // Makes the preview the active window with the keyboard on its content, as after a dialog.
    void takeKeyboard();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateShape();

    PreviewFrameView* content_;
};

} // namespace zentrope

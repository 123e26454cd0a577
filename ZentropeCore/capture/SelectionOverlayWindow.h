#pragma once

#include "Geometry.h"

#include <QCursor>
#include <QWidget>

#include <functional>

namespace zentrope {

// A borderless, transparent window above everything else (panels included) that holds one
// selection overlay view. Escape ends the selection through onEscape, even while another
// application has the keyboard: the key window grabs the keyboard while it is shown.
class SelectionOverlayWindow : public QWidget {
public:
    // `frame` in global points; the content view fills the window.
    SelectionOverlayWindow(const Rect& frame, QWidget* contentView);
    ~SelectionOverlayWindow() override;

    std::function<void()> onEscape;

    const Rect& frame() const { return frame_; }
    QWidget* contentView() const { return contentView_; }

    // The cursor over the whole window; the arrow until set.
    const QCursor& pointerCursor() const { return pointerCursor_; }
    void setPointerCursor(const QCursor& cursor);

    // Shows the window above everything else.
    void orderFront();
    // Also makes it the window that takes the keys: activates it, focuses the content view
    // and grabs the keyboard.
    void makeKeyAndOrderFront();
    // Hides the window and lets go of the keyboard.
    void orderOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseKeyboardGrab();

    Rect frame_;
    QWidget* contentView_;
    QCursor pointerCursor_{Qt::ArrowCursor};
    // Whether the overlay is to hold the keyboard, from the moment it is made key until it goes.
    bool holdsKeyboard_ = false;
};

} // namespace zentrope

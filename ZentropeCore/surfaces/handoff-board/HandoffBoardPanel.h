#pragma once

#include "HandoffBoardShortcut.h"

#include <QWidget>

#include <functional>

namespace zentrope {

// The Handoff Board's window: titled, closable, resizable, above other windows and listed in
// the taskbar. Its Ctrl-key commands and Escape are taken before the caption fields see them;
// closing only hides it. Minimised when the application loses focus to another one.
class HandoffBoardPanel : public QWidget {
public:
    explicit HandoffBoardPanel(QWidget* parent = nullptr);
    ~HandoffBoardPanel() override;

    // Answers whether the shortcut was handled.
    std::function<bool(HandoffBoardShortcut)> onShortcut;

    // Escape: ends a non-empty caption edit first, else asks to close.
    void cancelOperation();
    // Whether a dialog of ours is open on the panel.
    bool hasSheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent& event);
};

} // namespace zentrope

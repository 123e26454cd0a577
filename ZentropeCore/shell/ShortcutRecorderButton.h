#pragma once

#include "ZentropeShortcut.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace zentrope {

// The button of the Hotkeys pane that records a global shortcut: a click starts recording, the
// next key press with Ctrl, Alt or Super (a function key needs none) becomes the shortcut,
// Escape cancels. While it records it holds the keyboard, so every key combination reaches it,
// instead of the application's own shortcuts or another client's global grab. It checks
// nothing against other shortcuts; its owner does.
class ShortcutRecorderButton : public QPushButton {
public:
    static constexpr int minimumWidth = 76;
    static constexpr std::uint32_t escapeKeyCode = 53;

    // `label` is the accessible name.
    ShortcutRecorderButton(const ZentropeShortcut& shortcut, const QString& label, QWidget* parent = nullptr);

    const ZentropeShortcut& shortcut() const { return shortcut_; }
    // Shows the shortcut's name.
    void setShortcut(const ZentropeShortcut& shortcut);
    bool isRecording() const { return isRecording_; }
    // Ends a recording without a change; only onRecordingChanged(false) is told.
    void cancelRecording();
    // Whether a global shortcut may be made of the combination. Shift or Caps Lock alone would
    // swallow capital letters in every application, so one of Ctrl, Alt and Super is needed,
    // except on the function keys.
    static bool isAcceptable(const ZentropeShortcut& shortcut);

    // The end of a recording: the new shortcut, or none after Escape.
    std::function<void(std::optional<ZentropeShortcut>)> onShortcutChanged;
    std::function<void(bool)> onRecordingChanged;
    // A combination it refused while recording goes on, with the line that says why.
    std::function<void(const QString&)> onRefused;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startRecording();
    void finishRecording(std::optional<ZentropeShortcut> shortcut);
    void stopWithoutReport();

    ZentropeShortcut shortcut_;
    bool isRecording_ = false;
};

} // namespace zentrope

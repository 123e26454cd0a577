#pragma once

#include <QWidget>

#include <functional>

namespace zentrope {

// The review window: Escape closes it unless a sheet is open or trimming runs; Ctrl+W closes
// it even while trimming, but not while a sheet is open.
class RecordingWindow final : public QWidget {
public:
    RecordingWindow();

    std::function<bool()> canDismissWithEscape = [] { return true; };
    std::function<bool()> hasSheet = [] { return false; };
    // Called when the window is about to close.
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace zentrope

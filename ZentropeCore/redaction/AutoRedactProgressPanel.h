#pragma once

#include "AutoRedactService.h"

#include <QPointer>
#include <QWidget>

namespace zentrope {

class ProgressSpinner;

// A small panel near the bottom of the screen under the pointer, with a spinner and "Scanning
// on this Mac…", while Auto Redact scans a capture. It never takes the keyboard or the mouse
// (clicks reach the window beneath), is opaque so it reads without a compositing manager, and
// the screen grabber keeps it out of captures. Made for one scan: shown once, closed once.
class AutoRedactProgressPanel final : public AutoRedactProgress {
public:
    static constexpr int height = 44;
    static constexpr int bottomMargin = 56;
    static constexpr double cornerRadius = 10;

    AutoRedactProgressPanel();
    ~AutoRedactProgressPanel() override;

    void show() override;
    void close() override;

    QWidget* window() const { return window_; }
    bool isSpinning() const;
    int preferredWidth() const { return preferredWidth_; }

private:
    QPointer<QWidget> window_;
    ProgressSpinner* spinner_ = nullptr;
    int preferredWidth_ = 0;
};

} // namespace zentrope

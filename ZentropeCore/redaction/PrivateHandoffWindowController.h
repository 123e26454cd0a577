#pragma once

#include "ActiveCapture.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffReviewState.h"
#include "PrivateHandoffReviewing.h"
#include "PrivateHandoffScanner.h"
#include "RedactionStyle.h"

#include <QPointer>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zentrope {

namespace platform {
class Clipboard;
}

// The Private Handoff review over one capture: scans it, lists every finding with Accept and
// Reject, previews the accepted ones redacted, and copies the reviewed PNG once every finding is
// decided (or, when nothing was found, once the user confirms having looked).
class PrivateHandoffWindowController final : public PrivateHandoffReviewing {
public:
    PrivateHandoffWindowController(ActiveCapture capture, PrivateHandoffDetection detection, RedactionStyle style);
    ~PrivateHandoffWindowController() override;

    void showReview() override;
    void showWindow() override;
    void close() override;

    void startScan();
    void copyReviewedOutput();
    void decide(int id, PrivateHandoffDecision decision);

    // For tests.
    QWidget* window() const { return window_; }
    const std::optional<PrivateHandoffReviewState>& state() const { return state_; }
    QPushButton* copyButton() const { return copyButton_; }
    QLabel* listTitle() const { return listTitle_; }
    platform::Clipboard* clipboard = nullptr;

private:
    void finishScan(const PrivateHandoffScanner::Result& result);
    void rebuildList();
    void refresh();
    void showToast(const QString& text);

    ActiveCapture capture_;
    PrivateHandoffDetection detection_;
    RedactionStyle style_;
    PrivateHandoffScanner scanner_;
    std::optional<PrivateHandoffReviewState> state_;
    bool closed_ = false;
    QPointer<QWidget> window_;
    QLabel* preview_;
    QLabel* status_;
    QLabel* listTitle_;
    QVBoxLayout* rows_;
    QCheckBox* acknowledge_;
    QPushButton* retryButton_;
    QPushButton* copyButton_;
};

} // namespace zentrope

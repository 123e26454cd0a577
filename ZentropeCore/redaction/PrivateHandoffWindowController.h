#pragma once

#include "ActiveCapture.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffReviewState.h"
#include "PrivateHandoffReviewing.h"
#include "PrivateHandoffScanner.h"
#include "RedactionStyle.h"

#include <QPointer>

#include <optional>

class QWidget;

namespace zentrope {

namespace platform {
class Clipboard;
}

class PrivateHandoffReviewView;

// The Private Handoff review over one capture: scans it, lists every finding with Accept and
// Reject, previews the accepted ones redacted, and copies the reviewed PNG once every finding is
// decided (or, when nothing was found, once the user confirms having looked). One controller
// serves one capture and one showing; once closed it holds no image and does nothing more.
class PrivateHandoffWindowController final : public PrivateHandoffReviewing {
public:
    static constexpr int initialWidth = 980;
    static constexpr int initialHeight = 680;
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 540;

    PrivateHandoffWindowController(ActiveCapture capture, PrivateHandoffDetection detection = PrivateHandoffDetection::standard(),
                                   std::optional<RedactionStyle> style = std::nullopt);
    ~PrivateHandoffWindowController() override;

    // Starts a new scan (dropping every decision) and shows the window centred, in front.
    void showReview() override;
    void showWindow() override;
    // Closes the window, or ends the review at once when it is not showing.
    void close() override;

    RedactionStyle redactionStyle() const { return redactionStyle_; }

    // For tests.
    QWidget* window() const { return window_; }
    PrivateHandoffReviewView* reviewView() const { return reviewView_; }
    const std::optional<PrivateHandoffReviewState>& state() const { return reviewState_; }
    int scanRequestID() const { return scanRequestID_; }
    platform::Clipboard* clipboard = nullptr;

private:
    void finishScan(int requestID, const PrivateHandoffScanner::Result& result);
    void setDecision(PrivateHandoffDecision decision, const PrivateHandoffSuggestion& suggestion);
    void acknowledgeReview(bool acknowledged);
    void showState();
    void copyReviewedOutput();
    void windowWillClose();
    void tearDown();

    QPointer<QWidget> window_;
    PrivateHandoffReviewView* reviewView_;
    PrivateHandoffScanner scanner_;
    std::optional<ActiveCapture> capture_;
    PrivateHandoffDetection detection_;
    RedactionStyle redactionStyle_;
    std::optional<PrivateHandoffReviewState> reviewState_;
    int scanRequestID_ = 0;
    bool didNotifyClose_ = false;
};

} // namespace zentrope

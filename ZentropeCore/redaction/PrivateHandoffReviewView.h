#pragma once

#include "ImageRef.h"
#include "PrivateHandoffRenderer.h"
#include "PrivateHandoffSuggestion.h"
#include "RedactionStyle.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace zentrope {

class PrivateHandoffImagePreview;
class PrivateHandoffSuggestionsView;
class ProgressSpinner;

// The review window's content: title and warning on top, the capture with a box on every
// suggestion on the left, the status, the list with Accept and Reject and the acknowledgement
// on the right, Copy and Cancel at the bottom. It holds no review logic: its owner shows each
// state and hears the user's actions through the callbacks.
class PrivateHandoffReviewView final : public QWidget {
public:
    explicit PrivateHandoffReviewView(QWidget* parent = nullptr);

    void showScanning(const ImageRef& image, RedactionStyle style);
    void showResults(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                     const PrivateHandoffRenderer::Decisions& decisions, bool canCopy, RedactionStyle style);
    void showError(const ImageRef& image, const QString& message, RedactionStyle style);
    // The review ended: no image and no rows are kept.
    void clearImage();

    std::function<void(const PrivateHandoffSuggestion&)> onAccept;
    std::function<void(const PrivateHandoffSuggestion&)> onReject;
    std::function<void(bool)> onAcknowledgeReview;
    std::function<void()> onCopy;
    std::function<void()> onRetry;
    std::function<void()> onCancel;

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* warningLabel() const { return warningLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    ProgressSpinner* progressIndicator() const { return progressIndicator_; }
    QPushButton* retryButton() const { return retryButton_; }
    PrivateHandoffImagePreview* imagePreview() const { return imagePreview_; }
    QLabel* suggestionsTitleLabel() const { return suggestionsTitleLabel_; }
    QScrollArea* suggestionsScrollView() const { return suggestionsScrollView_; }
    PrivateHandoffSuggestionsView* suggestionsView() const { return suggestionsView_; }
    QCheckBox* acknowledgementButton() const { return acknowledgementButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* makeSymbolButton(const QString& title, const QString& symbol, void (PrivateHandoffReviewView::*action)());
    void applyColors();
    void layoutControls();
    void retryClicked();
    void acknowledgementClicked();
    void copyClicked();
    void cancelClicked();

    QLabel* titleLabel_;
    QLabel* warningLabel_;
    QLabel* statusLabel_;
    ProgressSpinner* progressIndicator_;
    QPushButton* retryButton_;
    PrivateHandoffImagePreview* imagePreview_;
    QLabel* suggestionsTitleLabel_;
    QScrollArea* suggestionsScrollView_;
    PrivateHandoffSuggestionsView* suggestionsView_;
    QCheckBox* acknowledgementButton_;
    QPushButton* copyButton_;
    QPushButton* cancelButton_;
};

} // namespace zentrope

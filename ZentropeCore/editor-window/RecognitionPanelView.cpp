#include "RecognitionPanelView.h"

namespace zentrope {

RecognitionPanelView::RecognitionPanelView(QWidget* parent) : QWidget(parent) { reset(); }

RecognitionPanelView::~RecognitionPanelView() = default;

void RecognitionPanelView::reset() {
    result_.reset();
    removeLineBreaks_ = false;
    revealedPaymentCardNumbers_.clear();
}

void RecognitionPanelView::showLoading() {
    result_.reset();
    revealedPaymentCardNumbers_.clear();
}

void RecognitionPanelView::show(const RecognitionResult& result, bool removeLineBreaks) {
    result_ = result;
    removeLineBreaks_ = removeLineBreaks;
    revealedPaymentCardNumbers_.clear();
}

void RecognitionPanelView::show(const RecognitionError&) {
    result_.reset();
    revealedPaymentCardNumbers_.clear();
}

void RecognitionPanelView::closeClicked() {
    if (onClose) onClose();
}

void RecognitionPanelView::retryClicked() {
    if (onRetry) onRetry();
}

void RecognitionPanelView::copySelectionClicked() {}

void RecognitionPanelView::copyAllClicked() {
    if (!result_) return;
    const QString text = result_->copiedText(removeLineBreaks_, revealedPaymentCardNumbers_);
    if (!text.isEmpty() && onCopy) onCopy(text);
}

void RecognitionPanelView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void RecognitionPanelView::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
bool RecognitionPanelView::event(QEvent* event) { return QWidget::event(event); }

} // namespace zentrope

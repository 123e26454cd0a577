#pragma once

#include "PaymentCard.h"
#include "RecognitionError.h"
#include "RecognitionResult.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zentrope {

class ChromeButton;
class RecognitionCardView;
class RecognitionCountPill;
class RecognitionIconTile;
class RecognitionPrimaryButton;
class ProgressSpinner;
class SelectableTextView;
class RecognitionElidingLabel;

// The editor's right-hand recognition panel: the transcript of what text reading found (card
// numbers masked until a card row reveals them) and one row per payment card, link and QR
// code, in one of four states (idle, recognising, failed, results). Its owner drives the
// states and answers its callbacks; the panel itself never reads, copies or saves anything.
// Main thread only.
class RecognitionPanelView : public QWidget {
public:
    explicit RecognitionPanelView(QWidget* parent = nullptr);
    ~RecognitionPanelView() override;

    // QWidget's show() stays reachable beside the state operations below.
    using QWidget::show;

    // Idle: nothing shown, ready for a scan.
    void reset();
    // Recognising: the spinner, "Scan again" disabled.
    void showLoading();
    // Results; `removeLineBreaks` is the line-break setting as it was when the result came,
    // and governs both copy actions, never the transcript shown.
    void show(const RecognitionResult& result, bool removeLineBreaks);
    // Failed, with the error's own description.
    void show(const RecognitionError& error);

    // "Close recognition" was pressed.
    std::function<void()> onClose;
    // "Scan again" was pressed.
    std::function<void()> onRetry;
    // A copy action produced this non-empty text.
    std::function<void(const QString&)> onCopy;
    // A card row asks to copy or save its card image, or dropped a drag of it; the flag is
    // whether the image is masked.
    std::function<void(const PaymentCard&, bool masked)> onCopyCardImage;
    std::function<void(const PaymentCard&, bool masked)> onSaveCardImage;
    std::function<void(const PaymentCard&, bool masked)> onCardDragCompleted;
    // Asked before anything the panel lets out by itself leaves (a link or QR code opened, a card
    // dragged, the transcript's selection copied with its keys): false keeps it in. Unset, it may.
    std::function<bool()> mayUse;
    // Asked without a question before a drag or the X11 selection takes transcript text: true
    // gives them nothing. Unset, nothing is withheld.
    std::function<bool()> isWithheld;

    // State, for the owner and for tests.
    const std::optional<RecognitionResult>& result() const { return result_; }
    bool removeLineBreaks() const { return removeLineBreaks_; }
    const QSet<QString>& revealedPaymentCardNumbers() const { return revealedPaymentCardNumbers_; }

    // Parts, for tests and accessibility.
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    ChromeButton* closeButton() const { return closeButton_; }
    ChromeButton* retryButton() const { return retryButton_; }
    QScrollArea* bodyScrollView() const { return bodyScrollView_; }
    QWidget* bodyView() const { return bodyView_; }
    RecognitionCardView* transcriptCard() const { return transcriptCard_; }
    RecognitionCountPill* transcriptCountPill() const { return transcriptCountPill_; }
    SelectableTextView* transcriptView() const { return transcriptView_; }
    QLabel* cardTitleLabel() const { return cardTitleLabel_; }
    QWidget* cardStack() const { return cardStack_; }
    QLabel* linkTitleLabel() const { return linkTitleLabel_; }
    QWidget* linkStack() const { return linkStack_; }
    QLabel* qrTitleLabel() const { return qrTitleLabel_; }
    QWidget* qrStack() const { return qrStack_; }
    RecognitionCardView* emptyCard() const { return emptyCard_; }
    QLabel* emptyIcon() const { return emptyIcon_; }
    RecognitionElidingLabel* emptyTitleLabel() const { return emptyTitleLabel_; }
    QLabel* emptyMessageLabel() const { return emptyMessageLabel_; }
    ProgressSpinner* progressIndicator() const { return progressIndicator_; }
    QWidget* footerBackground() const { return footerBackground_; }
    QLabel* selectionHintLabel() const { return selectionHintLabel_; }
    QPushButton* copySelectionButton() const { return copySelectionButton_; }
    RecognitionPrimaryButton* copyAllButton() const { return copyAllButton_; }

    // The button actions.
    void closeClicked();
    void retryClicked();
    void copySelectionClicked();
    void copyAllClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void configure();
    bool mayLeave() const { return !mayUse || mayUse(); }
    void clearContent();
    void setSectionsVisible(bool transcript, bool cards, bool links, bool codes);
    void setEmptyState(const QString& symbol, const QString& description, const QString& title,
                       const QString& message);
    void setProgressRunning(bool running);
    static QString summary(const RecognitionResult& result, qsizetype linkCount);
    // The header's line under the title, wrapped between its counts when laid out.
    void setStatus(const QString& text);
    void rebuildRows(const RecognitionResult& result);
    void revealChanged(const PaymentCard& card, bool revealed);
    void setTranscript(const QString& text);
    QString selectedText() const;
    void selectionChanged();
    void setNeedsLayout();
    void layoutNow();
    void layoutBody(double bodyHeight);
    void layoutFooter();

    QLabel* titleLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QString status_;
    RecognitionIconTile* iconTile_ = nullptr;
    ChromeButton* closeButton_ = nullptr;
    ChromeButton* retryButton_ = nullptr;
    QScrollArea* bodyScrollView_ = nullptr;
    QWidget* bodyView_ = nullptr;
    RecognitionCardView* transcriptCard_ = nullptr;
    QLabel* transcriptTitleLabel_ = nullptr;
    RecognitionCountPill* transcriptCountPill_ = nullptr;
    SelectableTextView* transcriptView_ = nullptr;
    QLabel* cardTitleLabel_ = nullptr;
    QWidget* cardStack_ = nullptr;
    QLabel* linkTitleLabel_ = nullptr;
    QWidget* linkStack_ = nullptr;
    QLabel* qrTitleLabel_ = nullptr;
    QWidget* qrStack_ = nullptr;
    RecognitionCardView* emptyCard_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    RecognitionElidingLabel* emptyTitleLabel_ = nullptr;
    QLabel* emptyMessageLabel_ = nullptr;
    ProgressSpinner* progressIndicator_ = nullptr;
    QWidget* footerBackground_ = nullptr;
    QLabel* selectionHintLabel_ = nullptr;
    QPushButton* copySelectionButton_ = nullptr;
    RecognitionPrimaryButton* copyAllButton_ = nullptr;

    std::optional<RecognitionResult> result_;
    bool removeLineBreaks_ = false;
    QSet<QString> revealedPaymentCardNumbers_;
    bool layoutPending_ = false;
    QColor border_;
    QColor background_;
};

} // namespace zentrope

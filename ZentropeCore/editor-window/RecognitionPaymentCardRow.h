#pragma once

#include "PaymentCard.h"
#include "RecognitionCardView.h"

#include <QImage>

#include <functional>

class QCheckBox;

namespace zentrope {

class ChromeButton;
class EditorDragButton;

// One payment card of a recognition result: the drawn card, masked until "Show full number" is
// on, with buttons that copy, save or drag the card image exactly as it is shown.
class RecognitionPaymentCardRow : public RecognitionCardView {
public:
    static constexpr double rowHeight = 222;

    explicit RecognitionPaymentCardRow(const PaymentCard& card, QWidget* parent = nullptr);

    // The flag is whether the image is masked.
    std::function<void(const PaymentCard&, bool masked)> onCopyImage;
    std::function<void(const PaymentCard&, bool masked)> onSaveImage;
    std::function<void(const PaymentCard&, bool masked)> onDragCompleted;
    // Asked once a drag starts: false starts none. Unset, it may.
    std::function<bool()> mayDrag;
    // The flag is whether the full number now shows.
    std::function<void(const PaymentCard&, bool revealed)> onRevealChanged;

    const PaymentCard& card() const { return card_; }
    bool showsFullNumber() const { return showsFullNumber_; }
    // The preview as drawn; null when the card could not be drawn.
    const QImage& previewImage() const;

    QWidget* imageView() const;
    QCheckBox* showFullNumberButton() const { return showFullNumberButton_; }
    ChromeButton* copyButton() const { return copyButton_; }
    ChromeButton* saveButton() const { return saveButton_; }
    EditorDragButton* dragButton() const { return dragButton_; }

    void showFullNumberChanged();
    void copyClicked();
    void saveClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Preview;

    void drawPreview();

    PaymentCard card_;
    Preview* imageView_;
    QCheckBox* showFullNumberButton_;
    ChromeButton* copyButton_;
    ChromeButton* saveButton_;
    EditorDragButton* dragButton_;
    bool showsFullNumber_ = false;
};

} // namespace zentrope

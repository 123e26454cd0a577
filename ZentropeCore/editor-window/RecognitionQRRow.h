#pragma once

#include "RecognitionCardView.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace zentrope {

class ChromeButton;
class RecognitionMiniIconTile;
class RecognitionValueLabel;

// One QR code of a recognition result: the payload exactly as read, Copy QR code and, when the
// payload is a web address, Open link.
class RecognitionQRRow : public RecognitionCardView {
public:
    static constexpr double rowHeight = 52;

    explicit RecognitionQRRow(const QString& value, QWidget* parent = nullptr);

    // Copy QR code was clicked, with the payload untrimmed.
    std::function<void(const QString&)> onCopy;
    // Asked before the link is opened: a payload read from a capture that may not leave leaves
    // with it. Unset, it may.
    std::function<bool()> mayOpen;

    const QString& value() const { return value_; }
    const std::optional<QUrl>& webURL() const { return webURL_; }
    RecognitionValueLabel* valueLabel() const { return valueLabel_; }
    ChromeButton* copyButton() const { return copyButton_; }
    // None when the payload is not a web address.
    ChromeButton* openButton() const { return openButton_; }

    void copyClicked();
    void openClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString value_;
    std::optional<QUrl> webURL_;
    RecognitionMiniIconTile* iconTile_;
    RecognitionValueLabel* valueLabel_;
    ChromeButton* copyButton_;
    ChromeButton* openButton_ = nullptr;
};

} // namespace zentrope

#pragma once

#include "FoundLink.h"
#include "RecognitionCardView.h"

#include <functional>

class QLabel;
class QPushButton;

namespace zentrope {

class ChromeButton;
class RecognitionValueLabel;

// One link or e-mail address of a recognition result: its kind's symbol, the address (an
// e-mail address without "mailto:"), Open or Write Email, and Copy Link.
class RecognitionLinkRow : public RecognitionCardView {
public:
    static constexpr double rowHeight = 52;

    explicit RecognitionLinkRow(const FoundLink& link, QWidget* parent = nullptr);

    // Copy Link was clicked, with the address.
    std::function<void(const QString&)> onCopy;
    // Asked before the link is opened: a link read from a capture that may not leave leaves
    // with it. Unset, it may.
    std::function<bool()> mayOpen;

    const FoundLink& link() const { return link_; }
    const QString& symbolName() const { return symbolName_; }
    RecognitionValueLabel* addressLabel() const { return addressLabel_; }
    QPushButton* openButton() const { return openButton_; }
    ChromeButton* copyButton() const { return copyButton_; }

    void openClicked();
    void copyClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FoundLink link_;
    QString symbolName_;
    QLabel* iconView_;
    RecognitionValueLabel* addressLabel_;
    QPushButton* openButton_;
    ChromeButton* copyButton_;
};

} // namespace zentrope

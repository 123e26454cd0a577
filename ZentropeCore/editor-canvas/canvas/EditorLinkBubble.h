#pragma once

// The bubble beside a hovered link: the full address (selectable, up to three lines wrapped at
// characters) and the buttons Open (Write Email for an address) and Copy.

#include "FoundLink.h"

#include <QFrame>

#include <functional>
#include <optional>

class QPushButton;

namespace zentrope {

class SelectableTextView;

class EditorLinkBubble : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 300;

    explicit EditorLinkBubble(QWidget* parent = nullptr);

    // Asked before the link is opened or copied (its address's selection too): a link read from
    // a capture that may not leave leaves with it. Unset, it may.
    std::function<bool()> mayUse;
    // Asked without a question before a drag or the X11 selection takes the address: true gives
    // them nothing. Unset, nothing is withheld.
    std::function<bool()> isWithheld;

    void show(const FoundLink& link);
    QString address() const;
    QSize fittingSize() const;
    QPushButton* openButton() const { return openButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    SelectableTextView* addressView() const { return addressView_; }
    const std::optional<FoundLink>& link() const { return link_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void updateAppearance();
    bool mayLeave() const { return !mayUse || mayUse(); }

    SelectableTextView* addressView_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    std::optional<FoundLink> link_;
};

} // namespace zentrope

#pragma once

// The bubble beside a hovered link: the full address (selectable, up to three lines wrapped at
// characters) and the buttons Open (Write Email for an address) and Copy.

#include "FoundLink.h"

#include <QFrame>

#include <optional>

class QTextEdit;
class QPushButton;

namespace zentrope {

class EditorLinkBubble : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 300;

    explicit EditorLinkBubble(QWidget* parent = nullptr);

    void show(const FoundLink& link);
    QString address() const;
    QSize fittingSize() const;
    QPushButton* openButton() const { return openButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QTextEdit* addressView() const { return addressView_; }
    const std::optional<FoundLink>& link() const { return link_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void updateAppearance();

    QTextEdit* addressView_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    std::optional<FoundLink> link_;
};

} // namespace zentrope

#pragma once

#include <QLineEdit>

namespace zentrope {

// A card's caption field: at most 120 user-perceived characters, and it knows whether an input
// method is composing in it (Escape then belongs to the input method).
class HandoffBoardCaptionField : public QLineEdit {
public:
    explicit HandoffBoardCaptionField(QWidget* parent = nullptr);

    bool hasMarkedText() const { return hasMarkedText_; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool hasMarkedText_ = false;
};

} // namespace zentrope

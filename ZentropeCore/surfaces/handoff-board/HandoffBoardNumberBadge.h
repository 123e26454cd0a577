#pragma once

#include <QWidget>

namespace zentrope {

// A card row's number on an indigo disc.
class HandoffBoardNumberBadge : public QWidget {
public:
    explicit HandoffBoardNumberBadge(int number, QWidget* parent = nullptr);
    int number() const { return number_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
};

} // namespace zentrope

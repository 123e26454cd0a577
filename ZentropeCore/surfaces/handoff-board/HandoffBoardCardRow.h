#pragma once

#include "HandoffBoard.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace zentrope {

class HandoffBoardCaptionField;
class HandoffBoardNumberBadge;

// One card of the panel's list: number, thumbnail and caption field.
class HandoffBoardCardRow : public QWidget {
public:
    HandoffBoardCardRow(int number, const HandoffBoardCard& card, QWidget* parent = nullptr);

    HandoffBoardCaptionField* captionField() const { return captionField_; }
    // Told every edit, already cut to 120 characters.
    std::function<void(const QString&)> onCaptionChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void captionEdited(const QString& text);

    ImageRef image_;
    HandoffBoardNumberBadge* numberBadge_;
    QLabel* captionLabel_;
    HandoffBoardCaptionField* captionField_;
};

} // namespace zentrope

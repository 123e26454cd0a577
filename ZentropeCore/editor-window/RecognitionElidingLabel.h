#pragma once

#include <QLabel>

namespace zentrope {

// A one-line label that ends in an ellipsis when its text is wider than the label, with the
// whole text as its tooltip; text() and the accessible name stay whole.
class RecognitionElidingLabel : public QLabel {
public:
    explicit RecognitionElidingLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as drawn at the label's width.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zentrope

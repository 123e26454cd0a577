#pragma once

#include <QColor>
#include <QWidget>

namespace zentrope {

// The rounded card that frames the transcript, the panel's state message and every result
// row. Its colours are taken once, when it is made.
class RecognitionCardView : public QWidget {
public:
    static constexpr double cornerRadius = 12;

    explicit RecognitionCardView(QWidget* parent = nullptr);

    const QColor& fillColor() const { return fill_; }
    const QColor& borderColor() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void configure();

    QColor fill_;
    QColor border_;
};

} // namespace zentrope

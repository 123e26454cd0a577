#pragma once

#include <QColor>
#include <QWidget>

namespace zentrope {

// The rounded card that frames the transcript, the panel's state message and every result
// row. Its colours are taken once, when it is made.
class RecognitionCardView : public QWidget {
public:
    static constexpr double cornerRadius = 12;

    // A row gives its fixed height, which its stack lays it out at; zero means no height of its own.
    explicit RecognitionCardView(QWidget* parent = nullptr, double intrinsicHeight = 0);

    const QColor& fillColor() const { return fill_; }
    const QColor& borderColor() const { return border_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void configure();

    QColor fill_;
    QColor border_;
    double intrinsicHeight_;
};

} // namespace zentrope

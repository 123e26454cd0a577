#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

namespace zentrope {

// The accent-coloured button of the panel's footer: a white symbol on the leading side of a
// white semibold title. Its accent is taken once, when it is made; disabled, it fades.
class RecognitionPrimaryButton : public QPushButton {
public:
    static constexpr double symbolPointSize = 13;
    static constexpr double symbolGap = 6;

    explicit RecognitionPrimaryButton(QWidget* parent = nullptr);

    void configure(const QString& title);

    const QColor& fillColor() const { return fill_; }
    // Where the symbol and the title are drawn, in the button's coordinates.
    QRectF symbolRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void configureBase();
    double contentWidth() const;

    QColor fill_;
    QPixmap symbol_;
};

} // namespace zentrope

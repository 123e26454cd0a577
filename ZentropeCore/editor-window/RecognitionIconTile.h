#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace zentrope {

// The tinted rounded tile with one symbol: the blue recognition tile of the panel's header.
// Its colours are taken once, when it is made.
class RecognitionIconTile : public QWidget {
public:
    explicit RecognitionIconTile(QWidget* parent = nullptr);

    QLabel* imageView() const { return imageView_; }
    const QColor& fillColor() const { return fill_; }

protected:
    struct Look {
        QString symbol;
        QString description;
        double pointSize;
        QColor tint;
        double fillAlpha;
        double cornerRadius;
        double inset;
    };
    RecognitionIconTile(const Look& look, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* imageView_;
    QColor fill_;
    double cornerRadius_;
    double inset_;
};

} // namespace zentrope

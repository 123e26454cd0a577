#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace zentrope {

// A rounded, filled plate with one centred line of text: the category chip and the footer's key
// caps. Painted opaque over the panel, so it looks the same with and without a compositor.
class SearchPickerPlate : public QWidget {
public:
    SearchPickerPlate(int height, int radius, int inset, const QFont& font, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextColor(const QColor& color);
    // Drawn over the panel's background, so a colour with alpha tints it.
    void setFill(const QColor& color);
    QColor fill() const { return fill_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_;
    int inset_;
    QString text_;
    QColor textColor_;
    QColor fill_;
};

} // namespace zentrope

#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace zentrope {

// A colour swatch that opens the colour chooser when clicked and reports each colour picked
// there. Setting the colour in code reports nothing.
class EditorColourWell : public QAbstractButton {
public:
    explicit EditorColourWell(QWidget* parent = nullptr);

    const QColor& colour() const { return colour_; }
    void setColour(const QColor& colour);

    std::function<void(const QColor&)> onChange;

    QSize sizeHint() const override { return {38, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    QColor colour_;
};

} // namespace zentrope

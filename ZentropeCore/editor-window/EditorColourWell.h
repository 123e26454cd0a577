#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

#include <functional>

namespace zentrope {

// A colour swatch that opens the colour chooser when clicked and reports each colour picked
// there. Setting the colour in code reports nothing. Inside a popover the chooser opens as a
// popup above it, so the popover and what it shows stay open while the user chooses.
class EditorColourWell : public QAbstractButton {
public:
    explicit EditorColourWell(QWidget* parent = nullptr);

    const QColor& colour() const { return colour_; }
    void setColour(const QColor& colour);

    std::function<void(const QColor&)> onChange;

    QSize sizeHint() const override { return {38, 24}; }
    // The chooser opened from a popover, while it is open.
    QColorDialog* chooser() const { return chooser_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    void chooseInPopover();
    void picked(const QColor& colour);
    QColor colour_;
    QPointer<QColorDialog> chooser_;
};

} // namespace zentrope

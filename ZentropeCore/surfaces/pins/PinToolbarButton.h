#pragma once

#include "ChromeButton.h"

namespace zentrope {

// A pin toolbar button: a chrome button whose press never moves the pin. It may carry a short
// text after its symbol (the opacity percentage).
class PinToolbarButton : public ChromeButton {
public:
    static constexpr double pointSize = 13;

    PinToolbarButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);

    const QString& titleText() const { return titleText_; }
    void setTitleText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString symbolName_;
    QString titleText_;
};

} // namespace zentrope

#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace zentrope {

class ChromeButton;

// The editor's floating zoom pill: "Fit to window", "View at 100%" and the zoom text it is
// given. It reports the two buttons and knows nothing about zoom itself.
class EditorZoomBarView : public QWidget {
public:
    explicit EditorZoomBarView(QWidget* parent = nullptr);

    std::function<void()> onFitToWindow;
    std::function<void()> onActualSize;

    // Shows the text; the pill grows or shrinks with it.
    void setZoomText(const QString& text);

    ChromeButton* fitButton() const { return fitButton_; }
    ChromeButton* actualButton() const { return actualButton_; }
    QLabel* zoomLabel() const { return zoomLabel_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAppearance();

    ChromeButton* fitButton_;
    ChromeButton* actualButton_;
    QWidget* divider_;
    QLabel* zoomLabel_;
};

} // namespace zentrope

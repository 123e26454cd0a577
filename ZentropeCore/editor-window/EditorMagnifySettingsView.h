#pragma once

#include "EditorMagnifyConfiguration.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace zentrope {

// The magnifier's two settings: the source circle's diameter in image pixels and the
// enlargement. It reports a whole new configuration when a slider is released and shows one
// given by its owner without reporting it.
class EditorMagnifySettingsView : public QWidget {
public:
    // The sliders count in hundredths, so the zoom keeps two decimals.
    static constexpr int sliderSteps = 100;

    explicit EditorMagnifySettingsView(QWidget* parent = nullptr);

    std::function<void(const EditorMagnifyConfiguration&)> onChange;

    void setConfiguration(const EditorMagnifyConfiguration& configuration);
    EditorMagnifyConfiguration configuration() const;

    QSlider* sourceSlider() const { return sourceSlider_; }
    QSlider* zoomSlider() const { return zoomSlider_; }
    QLabel* sourceValueLabel() const { return sourceValueLabel_; }
    QLabel* zoomValueLabel() const { return zoomValueLabel_; }

    static QString sourceText(double diameter);
    static QString zoomText(double zoom);

    QSize sizeHint() const override { return {300, 76}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void valueChanged();
    void updateValueLabels();
    void layoutViews();

    QLabel* sourceLabel_;
    QLabel* zoomLabel_;
    QLabel* sourceValueLabel_;
    QLabel* zoomValueLabel_;
    QSlider* sourceSlider_;
    QSlider* zoomSlider_;
};

} // namespace zentrope

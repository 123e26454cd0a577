/*
 * Shows two sliders with value labels and turns them into an EditorMagnifyConfiguration and back.
 * The sliders hold the state; there is no stored configuration, and configuration() works it out
 * from their positions. A slider's change runs through valueChanged(), which writes the
 * configuration back and then calls onChange, while setConfiguration() alone moves the sliders
 * without a report.
 */
#include "EditorMagnifySettingsView.h"

#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// Rounding matters because 1.15 * 100 comes out just below 115 in floating point, and cutting it
// off would give 114.
int sliderValue(double value) { return int(std::lround(value * EditorMagnifySettingsView::sliderSteps)); }
double configurationValue(const QSlider* slider) { return double(slider->value()) / EditorMagnifySettingsView::sliderSteps; }

} // namespace

EditorMagnifySettingsView::EditorMagnifySettingsView(QWidget* parent)
    : QWidget(parent), sourceLabel_(new QLabel(L("Source size"), this)), zoomLabel_(new QLabel(L("Magnification"), this)),
      sourceValueLabel_(new QLabel(this)), zoomValueLabel_(new QLabel(this)),
      sourceSlider_(new QSlider(Qt::Horizontal, this)), zoomSlider_(new QSlider(Qt::Horizontal, this)) {
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    sourceLabel_->setFont(nameFont);
    zoomLabel_->setFont(nameFont);
    QFont valueFont = font();
    valueFont.setPixelSize(12);
    for (QLabel* label : {sourceValueLabel_, zoomValueLabel_}) {
        label->setFont(valueFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const auto setUp = [this](QSlider* slider, double minimum, double maximum, const QString& name) {
        // The range must be in place before setConfiguration() runs, because a slider forces its
        // value into the range and starts out with 0 to 99.
        slider->setRange(sliderValue(minimum), sliderValue(maximum));
        slider->setTickPosition(QSlider::NoTicks);
        // Reports only once the knob is released.
        slider->setTracking(false);
        slider->setAccessibleName(name);
        connect(slider, &QSlider::valueChanged, this, &EditorMagnifySettingsView::valueChanged);
    };
    setUp(sourceSlider_, EditorMagnifyConfiguration::minimumSourceDiameter, EditorMagnifyConfiguration::maximumSourceDiameter,
          L("Magnifier source size"));
    setUp(zoomSlider_, EditorMagnifyConfiguration::minimumZoom, EditorMagnifyConfiguration::maximumZoom,
          L("Magnifier zoom"));
    setConfiguration(EditorMagnifyConfiguration::defaultConfiguration());
    resize(sizeHint());
}

QString EditorMagnifySettingsView::sourceText(double diameter) {
    return LF("%1$ld px", qlonglong(std::lround(diameter)));
}

QString EditorMagnifySettingsView::zoomText(double zoom) {
    // A whole zoom drops its decimals: 2 shows as 2× and 2.25 as 2.25×.
    if (zoom == std::floor(zoom)) return LF("%1$ld×", qlonglong(zoom));
    return LF("%1$.2f×", zoom);
}

EditorMagnifyConfiguration EditorMagnifySettingsView::configuration() const {
    return EditorMagnifyConfiguration(configurationValue(sourceSlider_), configurationValue(zoomSlider_));
}

void EditorMagnifySettingsView::setConfiguration(const EditorMagnifyConfiguration& configuration) {
    // Without the blockers, moving the first slider would call valueChanged() while the second
    // still held its old value, and the owner would get a mixture. The labels are then refreshed
    // by hand.
    const QSignalBlocker sourceBlocker(sourceSlider_);
    const QSignalBlocker zoomBlocker(zoomSlider_);
    sourceSlider_->setValue(sliderValue(configuration.sourceDiameter));
    zoomSlider_->setValue(sliderValue(configuration.zoom));
    updateValueLabels();
}

void EditorMagnifySettingsView::valueChanged() {
    const EditorMagnifyConfiguration clamped = configuration();
    setConfiguration(clamped);
    if (onChange) onChange(clamped);
}

void EditorMagnifySettingsView::updateValueLabels() {
    sourceValueLabel_->setText(sourceText(configurationValue(sourceSlider_)));
    zoomValueLabel_->setText(zoomText(configurationValue(zoomSlider_)));
}

void EditorMagnifySettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void EditorMagnifySettingsView::layoutViews() {
    const int b = width();
    // At width 300 the slider is 106 wide and ends at 224, 8 pixels before the value label at 232.
    // The width never drops below 80.
    const int sliderWidth = std::max(b - 194, 80);
    sourceLabel_->setGeometry(16, 7, 94, 18);
    sourceSlider_->setGeometry(118, 3, sliderWidth, 22);
    sourceValueLabel_->setGeometry(b - 68, 7, 52, 18);
    zoomLabel_->setGeometry(16, 41, 94, 18);
    zoomSlider_->setGeometry(118, 37, sliderWidth, 22);
    zoomValueLabel_->setGeometry(b - 68, 41, 52, 18);
}

} // namespace zentrope

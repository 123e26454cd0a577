/*
 * Builds the frame settings form and keeps one configuration_ in step with its popups and colour
 * wells. A user's choice enters through selectionChanged() or colourChanged(), which update
 * configuration_ and pass all of it to onChange. The owner's answer comes back through
 * setConfiguration(), which fills the controls, and setPreview(), which shows either a picture or
 * a message in the same place. The preset decides which colour controls are visible and where the
 * preview starts, so a change of preset also lays the view out again.
 */
#include "EditorFrameSettingsView.h"

#include "EditorColourWell.h"
#include "EditorFramePreviewImageView.h"
#include "ZentropeLocalisation.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace zentrope {

namespace {

// A row's index is later read and set as the enum's raw value, so the cases must come in raw-value
// order, starting at 0 and without gaps.
template <typename Enum, std::size_t count>
QComboBox* makePopup(QWidget* parent, const std::array<Enum, count>& cases, const QString& name) {
    auto* popup = new QComboBox(parent);
    for (Enum value : cases) popup->addItem(ShareReadyFrame::title(value));
    popup->setAccessibleName(name);
    return popup;
}

// Turns the current row back into its enum case. Qt gives index -1 when no row is chosen, and that
// yields no value.
template <typename Enum>
std::optional<Enum> selected(const QComboBox* popup) {
    if (popup->currentIndex() < 0) return std::nullopt;
    return ShareReadyFrame::fromRawValue<Enum>(popup->currentIndex());
}

} // namespace

EditorFrameSettingsView::EditorFrameSettingsView(QWidget* parent)
    : QWidget(parent), headingLabel_(makeLabel(L("Share-ready Frames"), 16)),
      noteLabel_(makeLabel(L("Frame the final image for a polished handoff. Your annotations stay editable."), 12)),
      presetLabel_(makeLabel(L("Style"), 13)), aspectLabel_(makeLabel(L("Aspect"), 13)),
      mockupLabel_(makeLabel(L("Mockup"), 13)), customColourLabel_(makeLabel(L("Colour"), 13)),
      gradientStartLabel_(makeLabel(L("Start"), 13)), gradientEndLabel_(makeLabel(L("End"), 13)),
      presetPopup_(makePopup(this, ShareReadyFrame::allPresets, L("Frame style"))),
      aspectPopup_(makePopup(this, ShareReadyFrame::allAspects, L("Frame aspect"))),
      mockupPopup_(makePopup(this, ShareReadyFrame::allMockups, L("Device mockup"))),
      customColourWell_(makeWell(customColourLabel_, 1)), gradientStartWell_(makeWell(gradientStartLabel_, 2)),
      gradientEndWell_(makeWell(gradientEndLabel_, 3)), previewImageView_(new EditorFramePreviewImageView(this)),
      previewUnavailableLabel_(makeLabel(L("Could not prepare this frame. Choose another style or aspect."), 12)),
      dimensionsLabel_(makeLabel(L("Output dimensions unavailable"), 11)) {
    QFont heading = headingLabel_->font();
    heading.setWeight(QFont::DemiBold);
    headingLabel_->setFont(heading);
    noteLabel_->setWordWrap(true);
    for (QLabel* label : {presetLabel_, aspectLabel_, mockupLabel_, customColourLabel_, gradientStartLabel_, gradientEndLabel_})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    customColourWell_->setAccessibleName(L("Custom frame colour"));
    gradientStartWell_->setAccessibleName(L("Gradient start colour"));
    gradientEndWell_->setAccessibleName(L("Gradient end colour"));
    for (EditorColourWell* well : {customColourWell_, gradientStartWell_, gradientEndWell_})
        well->setToolTip(well->accessibleName());
    // activated fires when the user picks a row, not when setCurrentIndex() is called, so filling
    // the popups from setConfiguration() reports nothing. It also fires when the row already
    // chosen is picked again.
    for (QComboBox* popup : {presetPopup_, aspectPopup_, mockupPopup_})
        connect(popup, &QComboBox::activated, this, &EditorFrameSettingsView::selectionChanged);
    previewImageView_->setAccessibleName(L("Share-ready frame preview"));
    previewUnavailableLabel_->setAlignment(Qt::AlignCenter);
    previewUnavailableLabel_->setWordWrap(true);
    dimensionsLabel_->setAlignment(Qt::AlignCenter);
    QFont digits = dimensionsLabel_->font();
    dimensionsLabel_->setFont(digits);
    for (QLabel* label : {noteLabel_, previewUnavailableLabel_, dimensionsLabel_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    // Both calls need the controls to exist, so they come last. The view starts with the default
    // configuration and the message that no frame is ready.
    setConfiguration({});
    setPreview(nullptr);
    resize(sizeHint());
}

QLabel* EditorFrameSettingsView::makeLabel(const QString& text, int pixelSize) {
    auto* label = new QLabel(text, this);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAccessibleName(text);
    return label;
}

// The tag tells colourChanged() which colour to store: 1 is the custom colour, 2 the gradient's
// start and 3 its end.
EditorColourWell* EditorFrameSettingsView::makeWell(QLabel*, int tag) {
    auto* well = new EditorColourWell(this);
    well->onChange = [this, tag](const QColor& colour) { colourChanged(tag, colour); };
    return well;
}

// configuration_ is stored first because updateControlVisibility() and the layout read the preset
// from it, not from the popup.
void EditorFrameSettingsView::setConfiguration(const ShareReadyFrameConfiguration& configuration) {
    configuration_ = configuration;
    presetPopup_->setCurrentIndex(int(ShareReadyFrame::rawValue(configuration.preset)));
    aspectPopup_->setCurrentIndex(int(ShareReadyFrame::rawValue(configuration.aspect)));
    mockupPopup_->setCurrentIndex(int(ShareReadyFrame::rawValue(configuration.mockup)));
    customColourWell_->setColour(configuration.customColour.toQColor());
    gradientStartWell_->setColour(configuration.gradientStart.toQColor());
    gradientEndWell_->setColour(configuration.gradientEnd.toQColor());
    updateControlVisibility();
}

// Both a null reference and an image without pixels lead to the message. The message label covers
// the same rectangle as the preview, so one is hidden or cleared whenever the other is in use.
void EditorFrameSettingsView::setPreview(const ImageRef& image) {
    if (image && !image->isNull()) {
        previewImageView_->setImage(*image);
        previewUnavailableLabel_->hide();
        dimensionsLabel_->setText(LF("Output dimensions: %1$ld × %2$ld px", qlonglong(image->width()), qlonglong(image->height())));
        dimensionsLabel_->setAccessibleName(
            LF("Output dimensions: %1$ld by %2$ld pixels", qlonglong(image->width()), qlonglong(image->height())));
        return;
    }
    previewImageView_->setImage({});
    previewUnavailableLabel_->show();
    dimensionsLabel_->setText(L("Output dimensions unavailable"));
    dimensionsLabel_->setAccessibleName(dimensionsLabel_->text());
}

void EditorFrameSettingsView::selectionChanged() {
    const auto preset = selected<ShareReadyFramePreset>(presetPopup_);
    const auto aspect = selected<ShareReadyFrameAspect>(aspectPopup_);
    const auto mockup = selected<ShareReadyFrameMockup>(mockupPopup_);
    // If a popup has no valid choice, configuration_ stays as it was and nothing is reported.
    if (!preset || !aspect || !mockup) return;
    configuration_.preset = *preset;
    configuration_.aspect = *aspect;
    configuration_.mockup = *mockup;
    updateControlVisibility();
    if (onChange) onChange(configuration_);
}

void EditorFrameSettingsView::colourChanged(int tag, const QColor& colour) {
    // A colour picked in another model, such as HSV, is turned into RGB before conversion. One
    // that can't be converted leaves the stored colour alone and isn't reported.
    const std::optional<EditorColor> converted = EditorColor::fromQColor(colour.toRgb());
    if (!converted) return;
    switch (tag) {
    case 1: configuration_.customColour = *converted; break;
    case 2: configuration_.gradientStart = *converted; break;
    case 3: configuration_.gradientEnd = *converted; break;
    default: return;
    }
    if (onChange) onChange(configuration_);
}

void EditorFrameSettingsView::updateControlVisibility() {
    const bool custom = configuration_.preset == ShareReadyFramePreset::custom;
    const bool gradient = configuration_.preset == ShareReadyFramePreset::gradient;
    customColourLabel_->setVisible(custom);
    customColourWell_->setVisible(custom);
    for (QWidget* view : std::initializer_list<QWidget*>{gradientStartLabel_, gradientStartWell_, gradientEndLabel_, gradientEndWell_})
        view->setVisible(gradient);
    aspectPopup_->setEnabled(configuration_.usesFrame());
    layoutViews();
}

void EditorFrameSettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void EditorFrameSettingsView::layoutViews() {
    const int b = width();
    const int t = height();
    const int contentWidth = std::max(b - 32, 0);
    // The label column is as wide as its longest label ("Seitenverhältnis"), so no translation
    // is cut; the controls take what is left.
    int labelColumn = 82;
    // Hidden labels are measured too, so the column keeps its width when the preset changes.
    for (QLabel* label : {presetLabel_, aspectLabel_, mockupLabel_, customColourLabel_, gradientStartLabel_, gradientEndLabel_})
        labelColumn = std::max(labelColumn, label->sizeHint().width());
    // The limit puts the controls no further right than the middle: at width 420 the column may
    // reach 184, and 16 + 184 + 10 is 210. Below width 216 the floor of 82 wins instead.
    labelColumn = std::min(labelColumn, std::max(b / 2 - 26, 82));
    const int controlX = 16 + labelColumn + 10;
    const int popupWidth = std::max(b - controlX - 16, 0);
    headingLabel_->setGeometry(16, 16, contentWidth, 22);
    noteLabel_->setGeometry(16, 43, contentWidth, 34);
    const auto row = [&](QLabel* label, QWidget* control, int labelY, int controlY, QSize controlSize) {
        label->setGeometry(16, labelY, labelColumn, 18);
        control->setGeometry(controlX, controlY, controlSize.width(), controlSize.height());
    };
    row(presetLabel_, presetPopup_, 90, 85, {popupWidth, 26});
    row(aspectLabel_, aspectPopup_, 124, 119, {popupWidth, 26});
    row(mockupLabel_, mockupPopup_, 158, 153, {popupWidth, 26});
    row(customColourLabel_, customColourWell_, 192, 188, {28, 24});
    // Shares its row with the custom colour, which works because a preset can't be both custom and
    // gradient.
    row(gradientStartLabel_, gradientStartWell_, 192, 188, {28, 24});
    row(gradientEndLabel_, gradientEndWell_, 226, 222, {28, 24});
    // A gradient needs one more row of 34 pixels, hence 262 instead of 228.
    const int previewTop = configuration_.preset == ShareReadyFramePreset::gradient ? 262 : 228;
    const int dimensionsTop = std::max(t - 56, 0);
    dimensionsLabel_->setGeometry(16, dimensionsTop, contentWidth, 18);
    // The preview takes the height between the colour rows and the dimensions line: at height 560
    // that is 504 - 228 - 8 = 268, or 234 for a gradient. A view too short for it gets 0.
    const int previewHeight = std::max(dimensionsTop - previewTop - 8, 0);
    previewImageView_->setGeometry(16, previewTop, contentWidth, previewHeight);
    previewUnavailableLabel_->setGeometry(16, previewTop, contentWidth, previewHeight);
}

} // namespace zentrope

#pragma once

#include "ImageRef.h"
#include "ShareReadyFrameConfiguration.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace zentrope {

class EditorColourWell;
class EditorFramePreviewImageView;

// The share-ready frame settings: style, aspect, device mockup and up to three colours, with a
// preview of the framed output and its size in pixels. Every user change reports the whole new
// configuration; the owner applies it and hands back the configuration and a new preview. The
// view renders nothing itself.
class EditorFrameSettingsView : public QWidget {
public:
    explicit EditorFrameSettingsView(QWidget* parent = nullptr);

    std::function<void(const ShareReadyFrameConfiguration&)> onChange;

    const ShareReadyFrameConfiguration& configuration() const { return configuration_; }
    void setConfiguration(const ShareReadyFrameConfiguration& configuration);
    // A null image shows that the frame could not be prepared.
    void setPreview(const ImageRef& image);

    QComboBox* presetPopup() const { return presetPopup_; }
    QComboBox* aspectPopup() const { return aspectPopup_; }
    QComboBox* mockupPopup() const { return mockupPopup_; }
    EditorColourWell* customColourWell() const { return customColourWell_; }
    EditorColourWell* gradientStartWell() const { return gradientStartWell_; }
    EditorColourWell* gradientEndWell() const { return gradientEndWell_; }
    EditorFramePreviewImageView* previewImageView() const { return previewImageView_; }
    QLabel* previewUnavailableLabel() const { return previewUnavailableLabel_; }
    QLabel* dimensionsLabel() const { return dimensionsLabel_; }

    QSize sizeHint() const override { return {420, 560}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* makeLabel(const QString& text, int pixelSize);
    EditorColourWell* makeWell(QLabel* label, int tag);
    void selectionChanged();
    void colourChanged(int tag, const QColor& colour);
    void updateControlVisibility();
    void layoutViews();

    QLabel* headingLabel_;
    QLabel* noteLabel_;
    QLabel* presetLabel_;
    QLabel* aspectLabel_;
    QLabel* mockupLabel_;
    QLabel* customColourLabel_;
    QLabel* gradientStartLabel_;
    QLabel* gradientEndLabel_;
    QComboBox* presetPopup_;
    QComboBox* aspectPopup_;
    QComboBox* mockupPopup_;
    EditorColourWell* customColourWell_;
    EditorColourWell* gradientStartWell_;
    EditorColourWell* gradientEndWell_;
    EditorFramePreviewImageView* previewImageView_;
    QLabel* previewUnavailableLabel_;
    QLabel* dimensionsLabel_;
    ShareReadyFrameConfiguration configuration_;
};

} // namespace zentrope

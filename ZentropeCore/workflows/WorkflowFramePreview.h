#pragma once

#include "ShareReadyFrameConfiguration.h"

#include <QImage>

namespace zentrope {

class EditorFramePreviewImageView;

// The little framed mock capture on a frame step's card, so a style can be judged without a
// capture at hand.
namespace WorkflowFramePreview {

// The mock capture: a window with a title bar, three lines of text and a translucent block,
// made once per process.
const QImage& placeholder();
// A preview of the placeholder in the configuration's frame, sized to fit the card, or none when
// the frame cannot be rendered.
EditorFramePreviewImageView* view(const ShareReadyFrameConfiguration& configuration);
// The size a preview of an image of the given size takes on the card: never enlarged.
QSize fittedSize(QSize imageSize);

} // namespace WorkflowFramePreview

} // namespace zentrope

#pragma once

#include "ActiveCapture.h"
#include "PinnedCaptureStoring.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zentrope {

class PinnedCaptureWindowController;

// The open pins, in the order they were opened. A pin is listed from its opening until its
// window closes. Nothing about pins outlives the run. Main thread only.
class PinnedCaptureStore final : public PinnedCaptureStoring, public std::enable_shared_from_this<PinnedCaptureStore> {
public:
    // The one store every caller uses.
    static const std::shared_ptr<PinnedCaptureStore>& shared();

    // Opens and shows a pin near the source window (else centred on the main screen); none
    // when there is no screen or the window did not show.
    PinnedCaptureWindowController* open(const ImageRef& image, double backingScaleFactor, QWidget* near);
    bool pin(const ImageRef& image, double backingScaleFactor, QWidget* near) override;
    void closeAll() override;
    void remove(const PinnedCaptureWindowController* controller);
    std::vector<PinnedCaptureWindowController*> pins() const;

    // From the application: the editor for a pin's Edit, and the usage counter. Unset (tests),
    // nothing is opened or counted.
    std::function<void(const ActiveCapture&)> openInEditor;
    std::function<void(const QString&)> countUsage;

private:
    std::vector<std::shared_ptr<PinnedCaptureWindowController>> pins_;
};

// The one entry through which the preview, the editor and the menu open a pin.
namespace PinnedCapturePresentation {
// The image is made only when the pin is about to open. Counts "pin_to_screen" once a pin showed.
bool pin(double backingScaleFactor, QWidget* sourceWindow, const std::function<ImageRef()>& image);
bool isPinWindow(const QWidget* window);
} // namespace PinnedCapturePresentation

} // namespace zentrope

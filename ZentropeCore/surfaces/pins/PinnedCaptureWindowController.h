#pragma once

#include "ActiveCapture.h"
#include "Geometry.h"
#include "ImageRef.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QMenu;

namespace zentrope {

namespace platform {
class Clipboard;
}

class PinHoverToolbar;
class PinnedCapturePanel;
class PinnedCaptureStore;

// One pin: its own copy of an image in a floating panel, copied, sent to the editor, made
// translucent in three steps, and closed. Removes itself from its store when its panel closes.
class PinnedCaptureWindowController : public QObject {
public:
    static constexpr std::array<double, 3> opacityLevels{1.0, 0.75, 0.5};

    // The frame is in global points (origin at the bottom left).
    PinnedCaptureWindowController(ImageRef image, double backingScaleFactor, std::weak_ptr<PinnedCaptureStore> store,
                                  const Rect& initialFrame);
    ~PinnedCaptureWindowController() override;

    bool show();
    void close();
    bool copyImage(platform::Clipboard& clipboard);
    void cycleOpacity();
    void setOpacity(double opacity);
    double opacity() const;
    QMenu* makeContextMenu();

    PinnedCapturePanel* panel() const { return panel_; }
    PinHoverToolbar* hoverToolbar() const;
    const ImageRef& image() const { return image_; }
    double backingScaleFactor() const { return backingScaleFactor_; }

    platform::Clipboard* clipboard;
    std::function<void(const QString&)> showNotice;
    // Opens a capture in the editor; nothing when unset (no application to hand it to).
    std::function<void(const ActiveCapture&)> openInEditor;

private:
    void copyWithNotice();
    void sendToEditor();
    std::optional<QByteArray> pngData() const;

    ImageRef image_;
    double backingScaleFactor_;
    std::weak_ptr<PinnedCaptureStore> store_;
    QPointer<PinnedCapturePanel> panel_;
    double opacity_ = 1;
};

} // namespace zentrope
